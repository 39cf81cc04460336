/*
 * Ties each command word to its handler and to the rule for a word that arrives while a search
 * runs, with one table for the console and one for WinBoard. Both rooms share the same hooks,
 * which work on the global game state: a changed position restarts a running analysis, and a due
 * analysis runs until something stops it. A pending "new" is carried out only after the analysis
 * has returned, because the analysis works on the same position that the new game resets.
 */
#include "xboard/room.h"

#include "board/board.h"
#include "frontend/session.h"
#include "frontend/shared_commands.h"
#include "xboard/analysis.h"
#include "xboard/console.h"
#include "xboard/control.h"
#include "xboard/play.h"
#include "xboard/ponder.h"

// Rules while a search runs (see frontend/room.h): the play commands wait
// for it and end pondering themselves; hint only reads a running analysis;
// WinBoard's options wait, so that an analysis starts again with them.
constexpr unsigned PLAY = WAITS_FOR_SEARCH | ENDS_PONDERING;
// Matches the two paths of xboard_hint: with analyze_mode set it prints from the running analysis
// and returns, otherwise it may take the guess off the board and start a search of its own, which
// cannot share the position with another.
constexpr unsigned HINT = WAITS_OUTSIDE_ANALYSIS | ENDS_PONDERING;

// The PLAY handlers call interrupt_pondering, or do its work themselves, before they touch the
// board, and a new entry with that rule must do the same. "new" runs at once because it has to
// reach a search that is still going.
static const command_entry console_commands[] = {
    {"?",        xboard_movenow,  RUNS_AT_ONCE},
    {"bench",    xboard_bench,    WAITS_FOR_SEARCH},
    {"book",     xboard_book,     RUNS_AT_ONCE},
    {"chess960", console_chess960, WAITS_FOR_SEARCH},
    {"clearh",   console_clearh,  WAITS_QUIETLY},
    {"cores",    xboard_cores,    WAITS_QUIETLY},
    {"seth",     console_seth,    WAITS_QUIETLY},
    {"elo",      console_elo,     RUNS_AT_ONCE},
    {"force",    xboard_force,    RUNS_AT_ONCE},
    {"go",       xboard_go,       PLAY},
    {"help",     console_help,    RUNS_AT_ONCE},
    {"hint",     xboard_hint,     HINT},
    {"modern",   console_modern,  RUNS_AT_ONCE},
    {"msclock",  console_msclock, RUNS_AT_ONCE},
    {"new",      xboard_new,      RUNS_AT_ONCE},
    {"nopost",   xboard_nopost,   RUNS_AT_ONCE},
    {"option",   xboard_option,   RUNS_AT_ONCE},
    {"perft",    xboard_perft,    WAITS_FOR_SEARCH},
    {"p",        print_board,     RUNS_AT_ONCE},
    {"post",     xboard_post,     RUNS_AT_ONCE},
    {"quit",     xboard_quit,     RUNS_AT_ONCE},
    {"remove",   xboard_remove,   PLAY},
    {"sd",       xboard_sd,       RUNS_AT_ONCE},
    {"setboard", xboard_setboard, WAITS_FOR_SEARCH},
    {"st",       xboard_st,       RUNS_AT_ONCE},
    {"uci",      console_uci,     RUNS_AT_ONCE},
    {"undo",     xboard_undo,     PLAY},
    {"usermove", xboard_usermove, PLAY},
    {"variant",  xboard_variant,  WAITS_FOR_SEARCH},
    {"xboard",   console_xboard,  RUNS_AT_ONCE},
    {nullptr,    console_default, RUNS_AT_ONCE},
};

// Four words go to xboard_ignore, so that they do not fall through to xboard_default. "analyze"
// has the PLAY rule because its handler first ends pondering. "option" waits here, while the
// console's runs at once.
static const command_entry xboard_commands[] = {
    {".",        xboard_status,   RUNS_AT_ONCE},
    {"?",        xboard_movenow,  RUNS_AT_ONCE},
    {"accepted", xboard_ignore,   RUNS_AT_ONCE},
    {"analyze",  xboard_analyze,  PLAY},
    {"bench",    xboard_bench,    WAITS_FOR_SEARCH},
    {"bk",       xboard_bk,       RUNS_AT_ONCE},
    {"book",     xboard_book,     RUNS_AT_ONCE},
    {"clearh",   console_clearh,  WAITS_QUIETLY},
    {"computer", xboard_ignore,   RUNS_AT_ONCE},
    {"cores",    xboard_cores,    WAITS_QUIETLY},
    {"seth",     console_seth,    WAITS_QUIETLY},
    {"easy",     xboard_easy,     RUNS_AT_ONCE},
    {"exclude",  xboard_exclude,  WAITS_FOR_SEARCH},
    {"exit",     xboard_exit,     RUNS_AT_ONCE},
    {"force",    xboard_force,    RUNS_AT_ONCE},
    {"go",       xboard_go,       PLAY},
    {"hard",     xboard_hard,     RUNS_AT_ONCE},
    {"hint",     xboard_hint,     HINT},
    {"include",  xboard_include,  WAITS_FOR_SEARCH},
    {"level",    xboard_level,    RUNS_AT_ONCE},
    {"memory",   xboard_memory,   WAITS_QUIETLY},
    {"name",     xboard_name,     RUNS_AT_ONCE},
    {"new",      xboard_new,      RUNS_AT_ONCE},
    {"nopost",   xboard_nopost,   RUNS_AT_ONCE},
    {"option",   xboard_option,   WAITS_FOR_SEARCH},
    {"otim",     xboard_otim,     RUNS_AT_ONCE},
    {"perft",    xboard_perft,    WAITS_FOR_SEARCH},
    {"ping",     xboard_ping,     RUNS_AT_ONCE},
    {"post",     xboard_post,     RUNS_AT_ONCE},
    {"p",        print_board,     RUNS_AT_ONCE},
    {"protover", xboard_protover, RUNS_AT_ONCE},
    {"quit",     xboard_quit,     RUNS_AT_ONCE},
    {"random",   xboard_ignore,   RUNS_AT_ONCE},
    {"rejected", xboard_ignore,   RUNS_AT_ONCE},
    {"remove",   xboard_remove,   PLAY},
    {"result",   xboard_result,   RUNS_AT_ONCE},
    {"sd",       xboard_sd,       RUNS_AT_ONCE},
    {"setboard", xboard_setboard, WAITS_FOR_SEARCH},
    {"st",       xboard_st,       RUNS_AT_ONCE},
    {"time",     xboard_time,     RUNS_AT_ONCE},
    {"undo",     xboard_undo,     PLAY},
    {"usermove", xboard_usermove, PLAY},
    {"variant",  xboard_variant,  WAITS_FOR_SEARCH},
    {"xboard",   xboard_xboard,   RUNS_AT_ONCE},
    {nullptr,    xboard_default,  RUNS_AT_ONCE},
};

// A command that changed the position during analysis mode has it analysed again.
static void analyse_after_change()
{
    // The hook also serves ordinary games, where a changed position must not call up an analysis
    // that was not asked for.
    if (analyze_mode)
        analyse_again();
}

// "new": a game of standard chess (a "variant" command may follow);
// analysis keeps force mode and analyses the new game; at the console the
// board is shown.
static void start_new_game(char *)
{
    // Cleared before new_game, so that the set-up already runs as standard chess even if the last
    // game was Chess960.
    pos.chess960 = false;
    new_game();
    // Only WinBoard in analysis mode takes the else branch. In the other cases force mode goes
    // off, so that xboard_usermove answers the next move through xboard_go.
    if (protocol_mode == PROTOCOL_CONSOLE || !analyze_mode)
        force_mode = false;
    else
        analyse_again();
    if (protocol_mode == PROTOCOL_CONSOLE)
        print_board(nullptr);
}

// The analysis runs as a command would: a "new" that stopped it starts the
// new game once it has returned.
static bool analyse_when_due()
{
    // False tells the caller that no analysis ran; true is returned after one, also when "new" cut
    // it short.
    if (!analysis_due())
        return false;
    analyse();
    // The flag must be cleared here: left set, it would make the next xboard_go return after its
    // search without playing a move.
    if (new_game_pending) {
        new_game_pending = false;
        start_new_game(nullptr);
    }
    return true;
}

// The fields are filled by position, so their order must follow protocol_room. The extern
// declaration in room.h gives this const object external linkage, which it would not have by
// itself.
const protocol_room console_room = {
    console_commands, nullptr, analyse_after_change, start_new_game, analyse_when_due, nullptr,
    forget_ponder_interrupt,
};

// Differs from console_room in its command table alone; the hooks tell the protocols apart by
// protocol_mode.
const protocol_room xboard_room = {
    xboard_commands, nullptr, analyse_after_change, start_new_game, analyse_when_due, nullptr,
    forget_ponder_interrupt,
};
