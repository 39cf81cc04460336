#include "search/timecontrol.h"

#include "search/clock.h"

// Set by the session's reset at start-up.
time_control clock_state;
int time_per_move;
int movetime_ms;
int depth_limit;
long long node_limit;
int mate_limit;
bool plan_from_clock;
uint32_t start_time;
uint32_t stop_time;

void plan_time()
{
    if (!plan_from_clock)
        return;
    depth_limit = FULL_DEPTH;
    if (clock_state.moves_to_go != 0) {
        time_per_move = clock_state.time_left / clock_state.moves_to_go;
        if (time_per_move == 0)
            time_per_move = 1;
        if (time_per_move >= clock_state.time_left) {
            time_per_move = clock_state.time_left - 1;
            if (time_per_move <= 0)
                time_per_move = 1;
        }
    } else {
        time_per_move = clock_state.time_left / 45 + clock_state.increment;
        if (time_per_move == 0)
            time_per_move = 1;
        if (clock_state.opp_time_left > clock_state.time_left) {
            time_per_move = time_per_move - time_per_move * 40 / 100;
        } else if (clock_state.time_left > clock_state.opp_time_left) {
            int extra = (clock_state.time_left - clock_state.opp_time_left) / 2;
            time_per_move += extra < 1 ? 1 : extra;
        }
        if (clock_state.time_left - time_per_move <= 29) {
            if (clock_state.increment >= 2) {
                time_per_move = clock_state.increment - 1;
            } else if (clock_state.time_left <= 9) {
                time_per_move = 1;
                depth_limit = 6;
            } else if (clock_state.time_left <= 19) {
                time_per_move = 1;
                depth_limit = 7;
            } else {
                time_per_move = 1;
            }
        }
    }
    if (time_per_move == 0)
        time_per_move = 1;
}

void count_down_to_control()
{
    if (!plan_from_clock || clock_state.moves_to_go == 0)
        return;
    clock_state.moves_to_go--;
    if (clock_state.moves_to_go == 0)
        clock_state.moves_to_go = clock_state.moves_per_control;
}

static long long fixed_move_budget(long long ms)
{
    const long long margin = ms / 10 < FIXED_MOVE_MARGIN_MS ? ms / 10 : FIXED_MOVE_MARGIN_MS;
    return ms - margin;
}

long long move_budget_ms()
{
    if (movetime_ms >= 0)
        return fixed_move_budget(movetime_ms);
    const long long ms = static_cast<long long>(time_per_move) * 1000;
    if (!plan_from_clock && time_per_move < ONE_HOUR_S)
        return fixed_move_budget(ms);
    return ms;
}

// The clock wraps every 49.7 days; the signed difference keeps a deadline
// right across the wrap for any budget under 24 days.
bool time_is_up()
{
    return static_cast<int32_t>(now_ms() - stop_time) >= 0;
}

void set_deadline(long long budget_ms)
{
    start_time = now_ms();
    set_deadline_from_start(budget_ms);
}

void set_deadline_from_start(long long budget_ms)
{
    if (budget_ms < 0)
        budget_ms = 0;
    if (budget_ms > MAX_BUDGET_MS)
        budget_ms = MAX_BUDGET_MS;
    stop_time = start_time + static_cast<uint32_t>(budget_ms);
}

void stop_now() { stop_time = now_ms(); }
