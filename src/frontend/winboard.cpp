#include "frontend/winboard.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "frontend/arguments.h"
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

// Reads the number behind the command word; the target keeps its value
// when the number is missing.
static void scan_number(const char *line, const char *word, int *target)
{
    long long v;
    if (number_after_word(line, word, &v))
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
    long long n = 0;
    if (number_after_word(line, "ping", &n) && (n < INT_MIN || n > INT_MAX)) {
        std::printf("Error (number out of range): %s\n", line);
        return;
    }
    std::printf("pong %lld\n", n);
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
    scan_number(line, "time", &g_tc.time_left);
    g_tc.time_left /= 100;
}

void WB_otim(char *line)
{
    scan_number(line, "otim", &g_tc.opp_time_left);
    g_tc.opp_time_left /= 100;
    ajuster_temps_recherche();
}

void WB_level(char *line)
{
    // "level %d %f %d": the base time is read and not kept.
    const char *p = after_word(line, "level");
    long long v;
    if (p != nullptr && read_integer(p, &v, &p)) {
        g_tc.moves_per_control = clamp_clock_value(v);
        char *behind_base;
        std::strtof(p, &behind_base);
        if (behind_base != p && read_integer(behind_base, &v))
            g_tc.increment = clamp_clock_value(v);
    }
    g_tc.moves_to_go = g_tc.moves_per_control;
    ajuster_temps = true;
}

void WB_sd(char *line)
{
    scan_number(line, "sd", &init_prof);
    init_time = ONE_HOUR_S;
    ajuster_temps = false;
}

void WB_st(char *line)
{
    scan_number(line, "st", &init_time);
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
