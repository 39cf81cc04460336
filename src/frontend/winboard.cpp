#include "frontend/winboard.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/commands.h"
#include "frontend/startup.h"
#include "search/ponder.h"
#include "search/timecontrol.h"

int opt_outpost = 1;
bool analyze_mode = false;
int force_mode = 0;
int g_computer_side = -1;

constexpr long long CLOCK_VALUE_BOUND = 100000000;  // over three years in seconds
constexpr int NAME_SIZE = 256;

int clamp_clock_value(long long v)
{
    if (v > CLOCK_VALUE_BOUND)
        return static_cast<int>(CLOCK_VALUE_BOUND);
    if (v < -CLOCK_VALUE_BOUND)
        return static_cast<int>(-CLOCK_VALUE_BOUND);
    return static_cast<int>(v);
}

// Reads one number with the pattern; the target keeps its value when the
// number is missing.
static void scan_number(const char *line, const char *pattern, int *target)
{
    long long v;
    if (std::sscanf(line, pattern, &v) == 1)
        *target = clamp_clock_value(v);
}

void WB_xboard(char *)
{
    protocol_mode = PROTOCOL_WINBOARD;
    opt_outpost = 1;
    std::printf("\n");
}

void WB_protover(char *)
{
    std::printf("feature done=0 myname=\"Quelmar %s\" variants=\"normal\" setboard=1 ping=1 time=1 "
                "usermove=1 draw=0 reuse=1 analyze=0 colors=0 analyze=1 done=1\n",
                numversion);
}

void WB_accepted(char *) {}

void WB_ping(char *line)
{
    int n = 0;
    std::sscanf(line, "ping %d", &n);
    std::printf("pong %d\n", n);
}

void WB_name(char *line)
{
    char name[NAME_SIZE];
    if (std::sscanf(line, "name %255s", name) != 1)
        return;
    std::printf("tell %s Hi %s ! I'm a free chess engine available on https://quelmar.org. "
                "Also with a 3D GUI !\n",
                name, name);
}

void WB_time(char *line)
{
    scan_number(line, "time %lld", &g_tc.time_left);
    g_tc.time_left /= 100;
}

void WB_otim(char *line)
{
    scan_number(line, "otim %lld", &g_tc.opp_time_left);
    g_tc.opp_time_left /= 100;
    ajuster_temps_recherche();
}

void WB_level(char *line)
{
    long long per_control, increment;
    float base;
    int read = std::sscanf(line, "level %lld %f %lld", &per_control, &base, &increment);
    if (read >= 1)
        g_tc.moves_per_control = clamp_clock_value(per_control);
    if (read >= 3)
        g_tc.increment = clamp_clock_value(increment);
    g_tc.moves_to_go = g_tc.moves_per_control;
    ajuster_temps = true;
}

void WB_sd(char *line)
{
    scan_number(line, "sd %lld", &init_prof);
    init_time = ONE_HOUR_S;
    ajuster_temps = false;
}

void WB_st(char *line)
{
    scan_number(line, "st %lld", &init_time);
    init_prof = FULL_DEPTH;
    ajuster_temps = false;
}

void WB_post(char *) { opt_outpost = 1; }

void WB_nopost(char *) { opt_outpost = 0; }

void WB_hard(char *) { option_use_pondering = true; }

void WB_easy(char *) { option_use_pondering = false; }

void WB_force(char *)
{
    g_computer_side = NEITHER_SIDE;
    force_mode = 1;
}

void WB_analyze(char *line)
{
    WB_force(line);
    analyze_mode = true;
}

void WB_exit(char *) { analyze_mode = false; }

void WB_new(char *)
{
    is_pondering = false;
    stop_now();
    cmd_new_requested = 1;
}

void WB_movenow(char *) { stop_now(); }

void WB_quit(char *) { std::exit(0); }

void WB_default(char *line) { std::printf("Error (unknown command): %s\n", line); }
