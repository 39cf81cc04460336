#include "frontend/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/perft.h"
#include "book/book.h"
#include "frontend/console.h"
#include "frontend/input.h"
#include "frontend/uci.h"
#include "frontend/ucigo.h"
#include "frontend/wbplay.h"
#include "frontend/winboard.h"
#include "search/bench.h"
#include "search/ponder.h"
#include "search/search.h"
#include "search/timecontrol.h"

int protocol_mode = PROTOCOL_CONSOLE;
int cmd_new_requested = 0;

const command_entry DFLTcommands[] = {
    {"?",        WB_movenow},
    {"bench",    WB_bench},
    {"book",     WB_book},
    {"clearh",   DFLT_clearh},
    {"seth",     DFLT_seth},
    {"force",    WB_force},
    {"go",       WB_go},
    {"help",     DFLT_help},
    {"hint",     WB_hint},
    {"new",      WB_new},
    {"nopost",   WB_nopost},
    {"perft",    WB_perft},
    {"p",        DFLT_printboard},
    {"post",     WB_post},
    {"quit",     WB_quit},
    {"remove",   WB_remove},
    {"sd",       WB_sd},
    {"setboard", WB_setboard},
    {"st",       WB_st},
    {"uci",      UCI_uci},
    {"undo",     WB_undo},
    {"usermove", WB_usermove},
    {"xboard",   WB_xboard},
    {nullptr,    WB_default},
};

const command_entry WBcommands[] = {
    {"?",        WB_movenow},
    {"accepted", WB_accepted},
    {"analyze",  WB_analyze},
    {"bench",    WB_bench},
    {"bk",       WB_bk},
    {"book",     WB_book},
    {"clearh",   DFLT_clearh},
    {"seth",     DFLT_seth},
    {"easy",     WB_easy},
    {"exit",     WB_exit},
    {"force",    WB_force},
    {"go",       WB_go},
    {"hard",     WB_hard},
    {"hint",     WB_hint},
    {"level",    WB_level},
    {"name",     WB_name},
    {"new",      WB_new},
    {"nopost",   WB_nopost},
    {"otim",     WB_otim},
    {"perft",    WB_perft},
    {"ping",     WB_ping},
    {"post",     WB_post},
    {"p",        DFLT_printboard},
    {"protover", WB_protover},
    {"quit",     WB_quit},
    {"remove",   WB_remove},
    {"sd",       WB_sd},
    {"setboard", WB_setboard},
    {"st",       WB_st},
    {"time",     WB_time},
    {"undo",     WB_undo},
    {"usermove", WB_usermove},
    {"xboard",   WB_xboard},
    {nullptr,    WB_default},
};

const command_entry UCIcommands[] = {
    {"bench",     WB_bench},
    {"book",      WB_book},
    {"clearh",    DFLT_clearh},
    {"seth",      DFLT_seth},
    {"go",        UCI_go},
    {"isready",   UCI_isready},
    {"perft",     WB_perft},
    {"ponderhit", UCI_ponderhit},
    {"position",  UCI_position},
    {"p",         DFLT_printboard},
    {"quit",      UCI_quit},
    {"setoption", UCI_setoption},
    {"stop",      UCI_stop},
    {"uci",       UCI_uci},
    {nullptr,     UCI_default},
};

// Lines kept while a search runs, replayed in arrival order.
constexpr int DEFERRED_MAX = 16;
static char deferred[DEFERRED_MAX][INPUT_LINE_SIZE];
static int deferred_first = 0;
static int deferred_count = 0;

static void defer(const char *line)
{
    if (deferred_count == DEFERRED_MAX) {
        std::printf("Error (command not legal now): %s\n", line);
        return;
    }
    char *slot = deferred[(deferred_first + deferred_count) % DEFERRED_MAX];
    std::snprintf(slot, INPUT_LINE_SIZE, "%s", line);
    deferred_count++;
}

// Commands that start a search or change the position.
static bool changes_position(void (*handler)(char *))
{
    return handler == WB_go || handler == WB_usermove || handler == WB_undo || handler == WB_remove ||
           handler == WB_hint || handler == WB_setboard || handler == WB_bench || handler == WB_perft ||
           handler == UCI_go;
}

// The play commands that know how to interrupt pondering themselves.
static bool handles_pondering(void (*handler)(char *))
{
    return handler == WB_go || handler == WB_usermove || handler == WB_undo || handler == WB_remove ||
           handler == WB_hint;
}

void exec_cmd(const char *word, char *line)
{
    const command_entry *table = protocol_mode == PROTOCOL_WINBOARD ? WBcommands
                                 : protocol_mode == PROTOCOL_UCI    ? UCIcommands
                                                                    : DFLTcommands;
    const command_entry *row = table;
    while (row->name != nullptr && std::strcmp(row->name, word) != 0)
        row++;
    if (search_active > 0) {
        // Once "new" has stopped the search, what follows it waits for the
        // new game, or the reset would undo it ("new" then "force").
        if (cmd_new_requested == 1) {
            defer(line);
            return;
        }
        // "new" ends the game that the lines kept so far were meant for.
        if (row->handler == WB_new)
            deferred_count = 0;
        // Under UCI every "go" gets its "bestmove": a "position" stops the
        // search and is applied once the search has answered.
        if (row->handler == UCI_position) {
            stop_now();
            defer(line);
            return;
        }
        // Inside a search the board holds the search line: a command that
        // would search or change the position waits until it has returned.
        if (changes_position(row->handler) && !(is_pondering && handles_pondering(row->handler))) {
            defer(line);
            return;
        }
    }
    row->handler(line);
}

char *next_deferred_line()
{
    if (deferred_count == 0)
        return nullptr;
    std::memcpy(BufferRead, deferred[deferred_first], INPUT_LINE_SIZE);
    deferred_first = (deferred_first + 1) % DEFERRED_MAX;
    deferred_count--;
    return BufferRead;
}

static void start_new_game()
{
    init_echiquier();
    if (protocol_mode == PROTOCOL_CONSOLE) {
        force_mode = 0;
        g_computer_side = BLACK;
        DFLT_printboard(nullptr);
    } else {
        if (!analyze_mode)
            force_mode = 0;
        g_computer_side = BLACK;
    }
}

void dispatch_line(char *line)
{
    char word[INPUT_WORD_SIZE];
    if (std::sscanf(line, "%4095s", word) != 1)
        return;
    exec_cmd(word, line);
    if (cmd_new_requested == 1) {
        cmd_new_requested = 0;
        if (protocol_mode == PROTOCOL_UCI)
            UCI_position2(line);
        else
            start_new_game();
    }
}

void command_loop()
{
    for (;;) {
        if (protocol_mode == PROTOCOL_CONSOLE)
            std::printf("Quelmar> ");
        char *line = next_deferred_line();
        if (line == nullptr)
            line = stdin_read(1);
        if (line == nullptr)
            std::exit(0);  // end of input: leave as "quit" does
        dispatch_line(line);
    }
}
