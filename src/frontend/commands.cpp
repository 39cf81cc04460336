#include "frontend/commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "frontend/analysis.h"
#include "frontend/console.h"
#include "frontend/input.h"
#include "frontend/notation.h"
#include "frontend/ponder.h"
#include "frontend/selftest.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "frontend/ucigo.h"
#include "frontend/wbplay.h"
#include "frontend/winboard.h"
#include "search/search.h"
#include "search/timecontrol.h"

const command_entry console_commands[] = {
    {"?",        xboard_movenow},
    {"bench",    xboard_bench},
    {"book",     xboard_book},
    {"clearh",   console_clearh},
    {"seth",     console_seth},
    {"force",    xboard_force},
    {"go",       xboard_go},
    {"help",     console_help},
    {"hint",     xboard_hint},
    {"new",      xboard_new},
    {"nopost",   xboard_nopost},
    {"perft",    xboard_perft},
    {"p",        print_board},
    {"post",     xboard_post},
    {"quit",     xboard_quit},
    {"remove",   xboard_remove},
    {"sd",       xboard_sd},
    {"setboard", xboard_setboard},
    {"st",       xboard_st},
    {"uci",      uci_identify},
    {"undo",     xboard_undo},
    {"usermove", xboard_usermove},
    {"xboard",   xboard_xboard},
    {nullptr,    xboard_default},
};

const command_entry xboard_commands[] = {
    {".",        xboard_status},
    {"?",        xboard_movenow},
    {"accepted", xboard_accepted},
    {"analyze",  xboard_analyze},
    {"bench",    xboard_bench},
    {"bk",       xboard_bk},
    {"book",     xboard_book},
    {"clearh",   console_clearh},
    {"seth",     console_seth},
    {"easy",     xboard_easy},
    {"exit",     xboard_exit},
    {"force",    xboard_force},
    {"go",       xboard_go},
    {"hard",     xboard_hard},
    {"hint",     xboard_hint},
    {"level",    xboard_level},
    {"name",     xboard_name},
    {"new",      xboard_new},
    {"nopost",   xboard_nopost},
    {"otim",     xboard_otim},
    {"perft",    xboard_perft},
    {"ping",     xboard_ping},
    {"post",     xboard_post},
    {"p",        print_board},
    {"protover", xboard_protover},
    {"quit",     xboard_quit},
    {"remove",   xboard_remove},
    {"sd",       xboard_sd},
    {"setboard", xboard_setboard},
    {"st",       xboard_st},
    {"time",     xboard_time},
    {"undo",     xboard_undo},
    {"usermove", xboard_usermove},
    {"xboard",   xboard_xboard},
    {nullptr,    xboard_default},
};

const command_entry uci_commands[] = {
    {"bench",      xboard_bench},
    {"book",       xboard_book},
    {"clearh",     console_clearh},
    {"seth",       console_seth},
    {"go",         uci_go},
    {"isready",    uci_isready},
    {"perft",      xboard_perft},
    {"ponderhit",  uci_ponderhit},
    {"position",   uci_position},
    {"p",          print_board},
    {"quit",       uci_quit},
    {"setoption",  uci_setoption},
    {"stop",       uci_stop},
    {"uci",        uci_identify},
    {"ucinewgame", uci_newgame},
    {nullptr,      uci_default},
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

// Commands that start a search or change the position. In analysis mode
// "hint" only reads the analysis.
static bool changes_position(void (*handler)(char *))
{
    if (handler == xboard_hint && analyze_mode)
        return false;
    return handler == xboard_go || handler == xboard_usermove || handler == xboard_undo || handler == xboard_remove ||
           handler == xboard_hint || handler == xboard_setboard || handler == xboard_bench || handler == xboard_perft ||
           handler == xboard_analyze || handler == uci_go;
}

// The play commands that know how to interrupt pondering themselves.
static bool handles_pondering(void (*handler)(char *))
{
    return handler == xboard_go || handler == xboard_usermove || handler == xboard_undo || handler == xboard_remove ||
           handler == xboard_hint || handler == xboard_analyze;
}

void execute_command(const char *word, char *line)
{
    const command_entry *table = protocol_mode == PROTOCOL_WINBOARD ? xboard_commands
                                 : protocol_mode == PROTOCOL_UCI    ? uci_commands
                                                                    : console_commands;
    const command_entry *row = table;
    while (row->name != nullptr && std::strcmp(row->name, word) != 0)
        row++;
    // At the console a bare move is played as "usermove" with it.
    if (row->name == nullptr && protocol_mode == PROTOCOL_CONSOLE && is_move_text(word)) {
        char usermove_line[sizeof("usermove ") - 1 + INPUT_LINE_SIZE];
        std::snprintf(usermove_line, sizeof(usermove_line), "usermove %s", line);
        execute_command("usermove", usermove_line);
        return;
    }
    if (search_active > 0) {
        // Once "new" has stopped the search, what follows it waits for the
        // new game, or the reset would undo it ("new" then "force").
        if (new_game_pending == 1) {
            defer(line);
            return;
        }
        // "new" ends the game that the lines kept so far were meant for.
        if (row->handler == xboard_new)
            deferred_count = 0;
        // Under UCI every "go" gets its "bestmove": a "position" stops the
        // search and is applied once the search has answered.
        if (row->handler == uci_position) {
            uci_stop(line);
            defer(line);
            return;
        }
        // Inside a search the board holds the search line: a command that
        // would search or change the position waits until it has returned.
        // It stops an analysis, which starts again once it has run.
        if (changes_position(row->handler) && !(is_pondering && handles_pondering(row->handler))) {
            if (analysis_running())
                stop_now();
            defer(line);
            return;
        }
    }
    if (changes_position(row->handler) || row->handler == uci_position)
        give_held_answer();
    row->handler(line);
    if (analyze_mode && changes_position(row->handler))
        analyse_again();
}

char *next_deferred_line()
{
    if (deferred_count == 0)
        return nullptr;
    std::memcpy(input_line, deferred[deferred_first], INPUT_LINE_SIZE);
    deferred_first = (deferred_first + 1) % DEFERRED_MAX;
    deferred_count--;
    return input_line;
}

// "new": analysis keeps force mode and analyses the new game; at the
// console the board is shown.
static void start_new_game()
{
    new_game();
    if (protocol_mode == PROTOCOL_CONSOLE || !analyze_mode)
        force_mode = 0;
    else
        analyse_again();
    if (protocol_mode == PROTOCOL_CONSOLE)
        print_board(nullptr);
}

void dispatch_line(char *line)
{
    char word[INPUT_WORD_SIZE];
    if (std::sscanf(line, "%4095s", word) != 1)
        return;
    execute_command(word, line);
    if (new_game_pending == 1) {
        new_game_pending = 0;
        if (protocol_mode == PROTOCOL_UCI)
            uci_apply_position(line);
        else
            start_new_game();
    }
}

// The analysis runs as a command would: a "new" that stopped it starts the
// new game once it has returned.
static void run_analysis()
{
    analyse();
    if (new_game_pending == 1) {
        new_game_pending = 0;
        start_new_game();
    }
}

void command_loop()
{
    for (;;) {
        if (protocol_mode == PROTOCOL_CONSOLE)
            std::printf("Quelmar> ");
        char *line = next_deferred_line();
        if (line == nullptr && analysis_due()) {
            run_analysis();
            continue;
        }
        if (line == nullptr)
            line = read_input(1);
        if (line == nullptr) {
            // At a terminal the prompt's line is ended, so that what the
            // shell writes next starts a line of its own.
            if (protocol_mode == PROTOCOL_CONSOLE && isatty(STDOUT_FILENO))
                std::printf("\n");
            give_held_answer();
            std::exit(0);  // end of input: leave as "quit" does
        }
        dispatch_line(line);
    }
}
