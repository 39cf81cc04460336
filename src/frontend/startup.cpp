#include "frontend/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "eval/king.h"
#include "frontend/input.h"
#include "search/ttable.h"

const char numversion[] = "v1.64";
const char dateversion[] = "2004 September 15th";

constexpr int CONFIG_LINE_SIZE = 256;  // a read takes at most 255 characters
constexpr int HASH_VALUE_INDEX = 14;   // the value is read right behind "HASHTABLE_SIZE"

void setcolor(int) {}

void message_accueil()
{
    setcolor(COLOR_BANNER);
    std::printf("\n");
    std::printf("Quelmar %s   ...\n\n", numversion);
    std::printf("%s, Quelmar chess engine, made by the Quelmar project\n", dateversion);
    std::printf("Written by the Quelmar developers\n");
    std::printf("https://quelmar.org\n");
    std::printf("engine@quelmar.org\n");
    std::printf("\n");
    std::printf("Type 'help' to display commands\n");
    std::printf("\n");
    setcolor(COLOR_NORMAL);
}

void read_config()
{
    FILE *f = std::fopen("quelmar.ini", "r");
    if (f == nullptr) {
        std::printf("Config file ./quelmar.ini missing\n");
        std::printf("Default hash table size : %d\n", TT_DEFAULT_MB);
        return;
    }
    std::printf("Reading from config file ./quelmar.ini...\n");
    char line[CONFIG_LINE_SIZE];
    bool found = false;
    while (std::fgets(line, sizeof(line), f) != nullptr) {
        if (line[0] == '#' || line[0] == '\0' || line[0] == '\n')
            continue;
        if (std::strstr(line, "HASHTABLE_SIZE") == nullptr || found)
            continue;
        found = true;
        long value = std::strtol(line + HASH_VALUE_INDEX, nullptr, 10);
        if (value >= 1 && value <= TT_MAX_MB) {
            g_TTable_memory_Mo = static_cast<int>(value);
            std::printf("HASHTABLE_SIZE %d Mb...\tOK\n", g_TTable_memory_Mo);
        } else {
            std::printf("WRONG HASHTABLE_SIZE VALUE: %ld, size set to default %d Mb\n", value,
                        g_TTable_memory_Mo);
        }
    }
    std::fclose(f);
    if (!found)
        std::printf("HASHTABLE_SIZE value missing, size set to default %d Mb\n", g_TTable_memory_Mo);
}

void start_engine()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // Interfaces may signal the engine to interrupt it; commands do that here.
    std::signal(SIGINT, SIG_IGN);
    message_accueil();
    read_config();
    std::printf("\n");
    init_engine();
}

void init_engine()
{
    InitDistance();
    TTableInit();
    std::atexit(TTableCleanup);
    TTableClear();
    init_echiquier();
    ResteALire = 0;
    std::memset(BufferRead, 0, sizeof(BufferRead));
}
