// Thinking budgets from the clock, and the running search's deadline on
// the millisecond clock.
#pragma once

#include <cstdint>

#include "search/limits.h"

// A game's clock as seen by the side about to move.
struct time_control {
    int time_left;          // own clock, seconds
    int opp_time_left;      // opponent's clock, seconds
    int increment;          // seconds added per move
    int moves_to_go;        // moves to the next control; 0: the whole game
    int moves_per_control;  // moves_to_go starts again from this
};

// The budget of one move planned from a clock, and the depth limit that
// comes with it near the end of the clock.
struct time_plan {
    int seconds;
    int depth;  // plies
};

// A budget long enough never to end a search by itself: fixed-depth
// searches and thinking on the opponent's time.
constexpr int ONE_HOUR_S = 3600;
constexpr int PONDER_BUDGET_MS = ONE_HOUR_S * 1000;
constexpr int FIXED_MOVE_MARGIN_MS = 50;
// An hour or more stands for no deadline.
constexpr uint32_t UNBOUNDED_BUDGET_MS = ONE_HOUR_S * 1000;

extern uint32_t start_time; // now_ms() when the running search started
extern uint32_t stop_time;  // its deadline

// The seconds for the next move, and a depth limit near the end of the clock.
time_plan plan_time(const time_control &clock);

// The millisecond clock's rules: the time left shared among the moves to
// the control (MS_CLOCK_MOVES when the clock has none), plus three
// quarters of the increment, at most half the time left, less the move
// overhead (the moments the move takes to reach the interface's clock),
// and never under MS_CLOCK_FLOOR_MS.
constexpr int MS_CLOCK_MOVES = 30;
constexpr int MS_CLOCK_FLOOR_MS = 5;
constexpr int MOVE_OVERHEAD_DEFAULT_MS = 50;
constexpr int MOVE_OVERHEAD_MAX_MS = 5000;
long long plan_move_ms(long long time_left_ms, long long increment_ms, int moves_to_go, int overhead_ms);
// A budget planned in whole seconds, cut to fit the clock as the interface
// gives it to the millisecond: at most the move's share of the time left
// (over the moves to go, under a move count), and the time left less a
// margin for the move's way to the interface's clock: the move overhead,
// or a fifth of the time left (up to CLOCK_MARGIN_MAX_MS) when that is
// more, since a busy machine can hold a process back for a few hundred
// milliseconds. Never under MS_CLOCK_FLOOR_MS. Only budgets the clock
// cannot pay are cut: a second with under 1.25 s left, or more than the
// share; the longer budgets of the whole-second rules keep a second in
// hand.
constexpr long long CLOCK_MARGIN_MAX_MS = 1000;
long long fit_to_clock(long long budget_ms, long long time_left_ms, int moves_to_go, int overhead_ms);
// One move of a control with a move count has been planned: moves_to_go
// counts down and starts again at the control. WinBoard's clock needs
// it; UCI sends the count with every "go".
void count_down_to_control(time_control &clock);
// A fixed time per move ("st", "movetime") is the time on the interface's
// clock, which also counts the moments the move takes to reach it: its
// budget keeps a margin of FIXED_MOVE_MARGIN_MS (a tenth of very short
// times) so that the move arrives within it.
long long fixed_move_budget(long long ms);
bool time_is_up();
// Sets start_time to now and stop_time budget_ms later.
void set_deadline(long long budget_ms);
// Sets stop_time budget_ms after the present start_time.
void set_deadline_from_start(long long budget_ms);
// Sets stop_time to now: the running search stops at its next poll.
void stop_now();
