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
#include "frontend/ponder.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "frontend/winboard.h"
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
static int *clock_of(int side) { return engine_side == side ? &clock_state.time_left : &clock_state.opp_time_left; }

static void read_parameters(const char *line)
{
    int *clock = clock_of(WHITE);
    if (parameter(line, "wtime", clock)) {
        *clock /= 1000;
        plan_from_clock = true;
    }
    clock = clock_of(BLACK);
    if (parameter(line, "btime", clock)) {
        *clock /= 1000;
        plan_from_clock = true;
    }
    if (parameter(line, "winc", &clock_state.increment)) {
        clock_state.increment /= 1000;
        plan_from_clock = true;
    }
    if (parameter(line, "binc", &clock_state.increment)) {
        clock_state.increment /= 1000;
        plan_from_clock = true;
    }
    parameter(line, "movestogo", &clock_state.moves_to_go);
    if (parameter(line, "depth", &depth_limit))
        time_per_move = ONE_HOUR_S;
    if (parameter(line, "movetime", &time_per_move)) {
        time_per_move /= 1000;
        depth_limit = FULL_DEPTH;
    }
    if (find_at(line, "infinite") > 0) {
        time_per_move = ONE_HOUR_S;
        depth_limit = FULL_DEPTH;
    }
    if (find_at(line, "ponder") > 0)
        is_pondering = true;
}

// The expected reply is shown only when it is legal after the best move.
static bool reply_is_legal(move reply)
{
    if (reply.from == 0 && reply.to == 0)
        return false;
    if (!is_generated_move(reply) || !make_move(reply))
        return false;
    unmake_move();
    return true;
}

void uci_go(char *line)
{
    plan_from_clock = false;
    engine_side = side_to_move;
    clock_state.moves_to_go = 0;
    read_parameters(line);
    if (plan_from_clock)
        plan_time();

    set_deadline(is_pondering ? PONDER_BUDGET_MS : static_cast<long long>(time_per_move) * 1000);
    search();
    is_pondering = false;

    if (new_game_pending == 0) {
        // With no completed iteration the interface still needs a legal move.
        move best = best_move;
        if (best.from == 0 && best.to == 0 && !find_legal_move(&best)) {
            std::printf("bestmove 0000\n");
        } else {
            std::printf("bestmove %s", format_move(best));
            make_room_in_history();
            make_move(best);
            ply = 0;
            if (reply_is_legal(ponder_move))
                std::printf(" ponder %s", format_move(ponder_move));
            std::printf("\n");
        }
    }
    ply = 0;
}
