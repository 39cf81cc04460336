/*
 * Copies the engine's global settings into one record and writes them back before a run, so
 * keep_session_defaults has to come before the first reset_session; otherwise a zeroed record
 * would be restored.
 */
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
    // Filled by position, so this list must follow the member order of Session: show_thinking
    // lands in outpost and depth_limit in prof.
    defaults = {show_thinking,     analyze_mode, force_mode, engine_side, pondering_enabled, is_pondering,
                book_enabled, use_book,     time_per_move,  depth_limit,       plan_from_clock,        clock_state};
}

void reset_session(int mode)
{
    // Each call hands out one kept line; the loop ends on nullptr, when none is left.
    while (next_deferred_line() != nullptr) {
    }
    protocol_mode = mode;
    new_game_pending = 0;
    show_thinking = defaults.outpost;
    analyze_mode = defaults.analyze;
    force_mode = defaults.force;
    engine_side = defaults.computer_side;
    pondering_enabled = defaults.pondering_option;
    is_pondering = defaults.pondering;
    book_enabled = defaults.book_option;
    use_book = defaults.book;
    time_per_move = defaults.time;
    depth_limit = defaults.prof;
    plan_from_clock = defaults.adjust_time;
    clock_state = defaults.tc;
    set_start_position();
}
