#include "search/timecontrol.h"

#include "frontend/commands.h"
#include "frontend/input.h"

time_control g_tc;
int init_time = 3;
int init_prof = 64;
bool ajuster_temps = true;
uint32_t start_time;
uint32_t stop_time;

constexpr long long MAX_BUDGET_MS = 2000000000;  // keeps the deadline inside the clock's range

void ajuster_temps_recherche()
{
    if (!ajuster_temps)
        return;
    init_prof = FULL_DEPTH;
    if (g_tc.moves_to_go != 0) {
        init_time = g_tc.time_left / g_tc.moves_to_go;
        if (init_time == 0)
            init_time = 1;
        if (protocol_mode == PROTOCOL_WINBOARD) {
            g_tc.moves_to_go--;
            if (g_tc.moves_to_go == 0)
                g_tc.moves_to_go = g_tc.moves_per_control;
        }
        if (init_time >= g_tc.time_left) {
            init_time = g_tc.time_left - 1;
            if (init_time <= 0)
                init_time = 1;
        }
    } else {
        init_time = g_tc.time_left / 45 + g_tc.increment;
        if (init_time == 0)
            init_time = 1;
        if (g_tc.opp_time_left > g_tc.time_left) {
            init_time = init_time - init_time * 40 / 100;
        } else if (g_tc.time_left > g_tc.opp_time_left) {
            int extra = (g_tc.time_left - g_tc.opp_time_left) / 2;
            init_time += extra < 1 ? 1 : extra;
        }
        if (g_tc.time_left - init_time <= 29) {
            if (g_tc.increment >= 2) {
                init_time = g_tc.increment - 1;
            } else if (g_tc.time_left <= 9) {
                init_time = 1;
                init_prof = 6;
            } else if (g_tc.time_left <= 19) {
                init_time = 1;
                init_prof = 7;
            } else {
                init_time = 1;
            }
        }
    }
    if (init_time == 0)
        init_time = 1;
}

// The clock wraps every 49.7 days; the signed difference keeps a deadline
// right across the wrap for any budget under 24 days.
bool TimeOut()
{
    return static_cast<int32_t>(GetTickCount() - stop_time) >= 0;
}

void set_deadline(long long budget_ms)
{
    start_time = GetTickCount();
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

void stop_now() { stop_time = GetTickCount(); }
