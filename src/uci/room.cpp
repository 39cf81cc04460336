#include "uci/room.h"

#include "frontend/shared_commands.h"
#include "uci/control.h"
#include "uci/go.h"

// Rules while a search runs (see frontend/room.h): "position" stops the
// search and is applied once the search has answered, since every "go"
// gets its "bestmove".
static const command_entry uci_commands[] = {
    {"bench",      xboard_bench,   WAITS_FOR_SEARCH},
    {"book",       xboard_book,    RUNS_AT_ONCE},
    {"clearh",     console_clearh, WAITS_QUIETLY},
    {"seth",       console_seth,   WAITS_QUIETLY},
    {"go",         uci_go,         WAITS_FOR_SEARCH},
    {"isready",    uci_isready,    RUNS_AT_ONCE},
    {"perft",      xboard_perft,   WAITS_FOR_SEARCH},
    {"ponderhit",  uci_ponderhit,  RUNS_AT_ONCE},
    {"position",   uci_position,   STOPS_AND_WAITS},
    {"p",          print_board,    RUNS_AT_ONCE},
    {"quit",       uci_quit,       RUNS_AT_ONCE},
    {"setoption",  uci_setoption,  WAITS_QUIETLY},
    {"stop",       uci_stop,       RUNS_AT_ONCE},
    {"uci",        uci_identify,   RUNS_AT_ONCE},
    {"ucinewgame", uci_newgame,    RUNS_AT_ONCE},
    {nullptr,      uci_default,    RUNS_AT_ONCE},
};

// Every "go" gets its answer on the position it searched: the held one goes
// out before a command that would search or change the position; as the
// program starts, no answer is held.
const protocol_room uci_room = {
    uci_commands, give_held_answer, nullptr, uci_apply_position, nullptr, give_held_answer, forget_held_answer,
};
