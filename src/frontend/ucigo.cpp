#include "frontend/ucigo.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/gameend.h"
#include "frontend/notation.h"
#include "frontend/uci.h"
#include "frontend/winboard.h"
#include "search/ponder.h"
#include "search/search.h"
#include "search/timecontrol.h"

constexpr int VALUE_SIZE = 32;

// Reads the number that follows `name` and a blank into *target; a missing
// number leaves *target as it was. Returns whether the line names it.
static bool parameter(const char *line, const char *name, int *target)
{
    if (find_at(line, name) == 0)
        return false;
    char value[VALUE_SIZE];
    word_behind(line, name, static_cast<int>(std::strlen(name)) + 1, value, sizeof(value));
    long long v;
    if (read_integer(value, &v))
        *target = clamp_clock_value(v);
    return true;
}

// The engine's own clock or the opponent's, by the side the engine plays.
static int *clock_of(int side) { return g_computer_side == side ? &g_tc.time_left : &g_tc.opp_time_left; }

static void read_parameters(const char *line)
{
    int *clock = clock_of(WHITE);
    if (parameter(line, "wtime", clock)) {
        *clock /= 1000;
        ajuster_temps = true;
    }
    clock = clock_of(BLACK);
    if (parameter(line, "btime", clock)) {
        *clock /= 1000;
        ajuster_temps = true;
    }
    if (parameter(line, "winc", &g_tc.increment)) {
        g_tc.increment /= 1000;
        ajuster_temps = true;
    }
    if (parameter(line, "binc", &g_tc.increment)) {
        g_tc.increment /= 1000;
        ajuster_temps = true;
    }
    parameter(line, "movestogo", &g_tc.moves_to_go);
    if (parameter(line, "depth", &init_prof))
        init_time = ONE_HOUR_S;
    if (parameter(line, "movetime", &init_time)) {
        init_time /= 1000;
        init_prof = FULL_DEPTH;
    }
    if (find_at(line, "infinite") > 0) {
        init_time = ONE_HOUR_S;
        init_prof = FULL_DEPTH;
    }
    if (find_at(line, "ponder") > 0)
        is_pondering = true;
}

// The expected reply is shown only when it is legal after the best move.
static bool reply_is_legal(move reply)
{
    if (reply.from == 0 && reply.to == 0)
        return false;
    if (!is_generated_move(reply) || !domove(reply))
        return false;
    undomove();
    return true;
}

void UCI_go(char *line)
{
    ajuster_temps = false;
    g_computer_side = g_side;
    g_tc.moves_to_go = 0;
    read_parameters(line);
    if (ajuster_temps)
        ajuster_temps_recherche();

    set_deadline(is_pondering ? PONDER_BUDGET_MS : static_cast<long long>(init_time) * 1000);
    search();
    is_pondering = false;

    if (cmd_new_requested == 0) {
        // With no completed iteration the interface still needs a legal move.
        move best = best_coup;
        if (best.from == 0 && best.to == 0 && !find_legal_move(&best)) {
            std::printf("bestmove 0000\n");
        } else {
            std::printf("bestmove %s", move_str(best));
            make_room_in_history();
            domove(best);
            ply = 0;
            if (reply_is_legal(ponder_coup))
                std::printf(" ponder %s", move_str(ponder_coup));
            std::printf("\n");
        }
    }
    ply = 0;
}
