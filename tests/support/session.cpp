#include "session.h"

#include "board/board.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/winboard.h"
#include "search/ponder.h"
#include "search/timecontrol.h"

namespace {

struct Session {
    int outpost;
    bool analyze;
    int force;
    int computer_side;
    bool pondering_option;
    bool pondering;
    bool book_option;
    bool book;
    int time;
    int prof;
    bool adjust_time;
    time_control tc;
};

Session defaults;

}  // namespace

void keep_session_defaults()
{
    defaults = {opt_outpost,     analyze_mode, force_mode, g_computer_side, option_use_pondering, is_pondering,
                option_use_book, use_book,     init_time,  init_prof,       ajuster_temps,        g_tc};
}

void reset_session(int mode)
{
    while (next_deferred_line() != nullptr) {
    }
    protocol_mode = mode;
    cmd_new_requested = 0;
    opt_outpost = defaults.outpost;
    analyze_mode = defaults.analyze;
    force_mode = defaults.force;
    g_computer_side = defaults.computer_side;
    option_use_pondering = defaults.pondering_option;
    is_pondering = defaults.pondering;
    option_use_book = defaults.book_option;
    use_book = defaults.book;
    init_time = defaults.time;
    init_prof = defaults.prof;
    ajuster_temps = defaults.adjust_time;
    g_tc = defaults.tc;
    init_echiquier();
}
