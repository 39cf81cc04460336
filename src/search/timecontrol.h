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

constexpr int FULL_DEPTH = 64;                   // depth limit of a search without one
constexpr uint32_t UNBOUNDED_BUDGET_MS = 3600000;  // an hour or more stands for no deadline

extern time_control g_tc;
extern int init_time;       // seconds for the next move
extern int init_prof;       // depth limit of the next search, plies
extern bool ajuster_temps;  // derive init_time from g_tc before each search
extern uint32_t start_time; // GetTickCount() when the thinking started
extern uint32_t stop_time;  // deadline of the thinking

void ajuster_temps_recherche();
bool TimeOut();
// Sets start_time to now and stop_time budget_ms later.
void set_deadline(long long budget_ms);
// Sets stop_time budget_ms after the present start_time.
void set_deadline_from_start(long long budget_ms);
// Sets stop_time to now: the running search stops at its next poll.
void stop_now();
