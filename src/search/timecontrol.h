// Thinking budgets and deadlines on the millisecond clock.
#pragma once

#include <cstdint>

struct time_control {
    int time_left;          // own clock, seconds
    int opp_time_left;      // opponent's clock, seconds
    int increment;          // seconds added per move
    int moves_to_go;        // moves to the next control; 0: the whole game
    int moves_per_control;  // moves_to_go starts again from this
};

// A depth limit that never binds: the search stops at MAX_PLY - 1 anyway.
constexpr int FULL_DEPTH = 64;
// A budget long enough never to end a search by itself: fixed-depth and
// infinite searches, and thinking on the opponent's time.
constexpr int ONE_HOUR_S = 3600;
constexpr int PONDER_BUDGET_MS = ONE_HOUR_S * 1000;
constexpr int FIXED_MOVE_MARGIN_MS = 50;
// An hour or more stands for no deadline.
constexpr uint32_t UNBOUNDED_BUDGET_MS = ONE_HOUR_S * 1000;
// The longest budget, which keeps the deadline inside the clock's range:
// the budget of searches that only a command ends (analysis, "go infinite").
constexpr long long MAX_BUDGET_MS = 2000000000;

extern time_control clock_state;
extern int time_per_move;       // seconds for the next move
extern int movetime_ms;         // UCI "go movetime": the move's time in milliseconds; -1: none
extern int depth_limit;       // depth limit of the next search, plies
extern long long node_limit;  // the search stops when it has counted this many nodes; 0: no limit
extern int mate_limit;        // the search stops at a mate in at most this many moves; 0: no limit
extern bool plan_from_clock;  // derive time_per_move from clock_state before each search
extern uint32_t start_time; // now_ms() when the thinking started
extern uint32_t stop_time;  // deadline of the thinking

// Works out time_per_move (and a depth limit near the end of the clock)
// from clock_state, when plan_from_clock is set.
void plan_time();
// One move of a control with a move count has been planned: moves_to_go
// counts down and starts again at the control. WinBoard's clock needs
// it; UCI sends the count with every "go".
void count_down_to_control();
// The thinking budget of the next move, in milliseconds: time_per_move, or
// the UCI move time. A fixed time per move ("st", "movetime") is the time
// on the interface's clock, which also counts the moments the move takes
// to reach it; its budget keeps a margin of FIXED_MOVE_MARGIN_MS (a tenth
// of very short times) so that the move arrives within it.
long long move_budget_ms();
bool time_is_up();
// Sets start_time to now and stop_time budget_ms later.
void set_deadline(long long budget_ms);
// Sets stop_time budget_ms after the present start_time.
void set_deadline_from_start(long long budget_ms);
// Sets stop_time to now: the running search stops at its next poll.
void stop_now();
