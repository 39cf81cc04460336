/*
 * Brings the process from launch to a playable state. start_engine prepares the streams, prints
 * the banner, lets quelmar.ini choose the table size, then hands over to init_engine, which prints
 * nothing itself. The two halves share tt_megabytes: the configuration step may change it, and the
 * allocation uses it afterwards.
 */
#include "frontend/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/king.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/session.h"
#include "frontend/thinking.h"
#include "search/alphabeta.h"
#include "search/poll.h"
#include "search/search.h"
#include "search/ttable.h"

const char version_text[] = "v1.64";
static const char version_date[] = "2004 September 15th";

constexpr int CONFIG_LINE_SIZE = 256;  // a read takes at most 255 characters
constexpr int HASH_VALUE_INDEX = 14;   // the value is read right behind "HASHTABLE_SIZE"

void set_color(int) {}

static void print_banner()
{
    set_color(COLOR_BANNER);
    std::printf("\n");
    std::printf("Quelmar %s   ...\n\n", version_text);
    std::printf("%s, Quelmar chess engine, made by the Quelmar project\n", version_date);
    std::printf("Written by the Quelmar developers\n");
    std::printf("https://quelmar.org\n");
    std::printf("engine@quelmar.org\n");
    std::printf("\n");
    std::printf("Type 'help' to display commands\n");
    std::printf("\n");
    set_color(COLOR_NORMAL);
}

// Reads quelmar.ini from the working directory for the table size.
static void read_config()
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
        // The first line naming the key decides; later ones are skipped even when its value was
        // refused.
        if (std::strstr(line, "HASHTABLE_SIZE") == nullptr || found)
            continue;
        found = true;
        // The match guarantees at least 14 characters, so the offset stays inside the string.
        // "HASHTABLE_SIZE 64" yields 64; text without a leading number yields 0, which the range
        // check refuses, leaving tt_megabytes as it was.
        long value = std::strtol(line + HASH_VALUE_INDEX, nullptr, 10);
        if (value >= 1 && value <= TT_MAX_MB) {
            tt_megabytes = static_cast<int>(value);
            std::printf("HASHTABLE_SIZE %d Mb...\tOK\n", tt_megabytes);
        } else {
            std::printf("WRONG HASHTABLE_SIZE VALUE: %ld, size set to default %d Mb\n", value,
                        tt_megabytes);
        }
    }
    std::fclose(f);
    if (!found)
        std::printf("HASHTABLE_SIZE value missing, size set to default %d Mb\n", tt_megabytes);
}

void start_engine()
{
    // setvbuf must come before any other use of a stream, hence before the banner. Unbuffered
    // output reaches an interface's pipe without a flush.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // Interfaces may signal the engine to interrupt it; commands do that here.
    std::signal(SIGINT, SIG_IGN);
    print_banner();
    read_config();
    std::printf("\n");
    init_engine();
}

void init_engine()
{
    init_closeness();
    tt_allocate();
    std::atexit(tt_free);
    // The new game that reset_session starts keeps the table, so it is emptied here.
    tt_clear();
    // The search reports and polls through these hooks.
    on_iteration = print_thinking;
    on_root_move = print_root_move;
    on_failed_score = print_failed_score;
    on_poll = poll_commands;
    reset_session(PROTOCOL_CONSOLE);
    pending_chars = 0;
    std::memset(input_line, 0, sizeof(input_line));
}
