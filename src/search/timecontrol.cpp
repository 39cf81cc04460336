/*
 * Turns a game clock into the budget of one move and keeps the deadline a search polls. Planning
 * works on its arguments alone, plan_time in whole seconds, plan_move_ms and fit_to_clock in
 * milliseconds. The deadline is shared state: set_deadline stamps start_time, then
 * set_deadline_from_start derives stop_time from it, so a start must be stamped before the latter
 * is called by itself.
 */
#include "search/timecontrol.h"

#include "search/clock.h"

uint32_t start_time;
uint32_t stop_time;

time_plan plan_time(const time_control &clock)
{
    time_plan plan = {0, FULL_DEPTH};
    int &t = plan.seconds;
    if (clock.moves_to_go != 0) {
        t = clock.time_left / clock.moves_to_go;
        if (t == 0)
            t = 1;
        // With one move to go the share is the whole clock: 60 s left gives 60, cut to 59.
        if (t >= clock.time_left) {
            t = clock.time_left - 1;
            if (t <= 0)
                t = 1;
        }
    } else {
        t = clock.time_left / 45 + clock.increment;
        if (t == 0)
            t = 1;
        if (clock.opp_time_left > clock.time_left) {
            // At 300 s without increment, 6 becomes 4 when behind; against 280 s it becomes 16.
            t = t - t * 40 / 100;
        } else if (clock.time_left > clock.opp_time_left) {
            const int extra = (clock.time_left - clock.opp_time_left) / 2;
            t += extra < 1 ? 1 : extra;
        }
        if (clock.time_left - t <= 29) {
            if (clock.increment >= 2) {
                // Spending less than the increment lets the clock grow again.
                t = clock.increment - 1;
            } else if (clock.time_left <= 9) {
                t = 1;
                plan.depth = 6;
            } else if (clock.time_left <= 19) {
                t = 1;
                plan.depth = 7;
            } else {
                t = 1;
            }
        }
    }
    if (t == 0)
        t = 1;
    return plan;
}

long long plan_move_ms(long long time_left_ms, long long increment_ms, int moves_to_go, int overhead_ms)
{
    const long long left = time_left_ms > 0 ? time_left_ms : 0;
    const long long moves = moves_to_go > 0 ? moves_to_go : MS_CLOCK_MOVES;
    long long ms = left / moves + (increment_ms > 0 ? increment_ms * 3 / 4 : 0);
    // Halved before the overhead comes off: 1000 ms left plus a 2000 ms increment gives 1533, then
    // 500, then 450 at 50 ms overhead.
    if (ms > left / 2)
        ms = left / 2;
    ms -= overhead_ms;
    return ms < MS_CLOCK_FLOOR_MS ? MS_CLOCK_FLOOR_MS : ms;
}

long long fit_to_clock(long long budget_ms, long long time_left_ms, int moves_to_go, int overhead_ms)
{
    const long long left = time_left_ms > 0 ? time_left_ms : 0;
    const long long fifth = left / 5 < CLOCK_MARGIN_MAX_MS ? left / 5 : CLOCK_MARGIN_MAX_MS;
    const long long margin = overhead_ms > fifth ? overhead_ms : fifth;
    long long most = left - margin;
    if (moves_to_go > 1 && left / moves_to_go < most)
        most = left / moves_to_go;
    if (most < MS_CLOCK_FLOOR_MS)
        most = MS_CLOCK_FLOOR_MS;
    return budget_ms < most ? budget_ms : most;
}

void count_down_to_control(time_control &clock)
{
    if (clock.moves_to_go == 0)
        return;
    clock.moves_to_go--;
    // With moves_per_control 0 the count stays 0, which plan_time takes as a whole-game clock.
    if (clock.moves_to_go == 0)
        clock.moves_to_go = clock.moves_per_control;
}

long long fixed_move_budget(long long ms)
{
    const long long margin = ms / 10 < FIXED_MOVE_MARGIN_MS ? ms / 10 : FIXED_MOVE_MARGIN_MS;
    return ms - margin;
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
    // Capped before the cast, which would keep only the low 32 bits of a larger budget.
    if (budget_ms > MAX_BUDGET_MS)
        budget_ms = MAX_BUDGET_MS;
    stop_time = start_time + static_cast<uint32_t>(budget_ms);
}

// time_is_up counts equality as reached; a later set_deadline overwrites this stop.
void stop_now() { stop_time = now_ms(); }
