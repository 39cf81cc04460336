#include "search/search.h"

#include <cstring>

#include "board/material.h"
#include "book/book.h"
#include "search/alphabeta.h"
#include "search/poll.h"
#include "search/searchline.h"
#include "search/timecontrol.h"

constexpr int ASPIRATION = 50;

move best_move;
move ponder_move;
int search_active;
void (*on_iteration)(int depth, int score);
const search_limits *active_limits;

// A mate in at most limits.mate moves for the side to move.
static bool mate_limit_reached(const search_limits &limits, int score)
{
    return limits.mate != 0 && score > MATE_SCORE_BOUND && (INFINITE_SCORE + 1 - score) / 2 <= limits.mate;
}

// Iterative deepening with an aspiration window around the last score.
static void deepen(const search_limits &limits)
{
    ply = 0;
    nodes = 0;
    next_poll = 0;
    stop_search = false;
    std::memset(pv, 0, sizeof(pv));
    std::memset(history, 0, sizeof(history));
    std::memset(killer1, 0, sizeof(killer1));
    std::memset(killer2, 0, sizeof(killer2));
    update_material();

    const int last = limits.depth * ONE_PLY;
    int previous = 0;
    for (int d = ONE_PLY; d <= last; d += ONE_PLY) {
        follow_pv = true;
        root_depth = d / ONE_PLY;
        const move line0 = pv[0][0], line1 = pv[0][1];
        int v;
        if (d == ONE_PLY) {
            v = alphabeta(ONE_PLY, -INFINITE_SCORE, INFINITE_SCORE, true);
        } else {
            int a = previous - ASPIRATION, b = previous + ASPIRATION;
            v = alphabeta(d, a, b, true);
            if ((v <= a || v >= b) && !stop_search) {
                if (v <= a) {
                    a = -INFINITE_SCORE;
                    b = v + 1;
                } else {
                    a = v - 1;
                    b = INFINITE_SCORE;
                }
                v = alphabeta(d, a, b, true);
                if ((v <= a || v >= b) && !stop_search)
                    v = alphabeta(d, -INFINITE_SCORE, INFINITE_SCORE, true);
            }
        }
        if (on_iteration != nullptr)
            on_iteration(d, v);
        previous = v;
        if (stop_search) {
            best_move = line0;
            ponder_move = line1;
            return;
        }
        if (mate_limit_reached(limits, v))
            break;
    }
    best_move = pv[0][0];
    ponder_move = pv[0][1];
}

void search(const search_limits &limits)
{
    set_deadline(limits.budget_ms);
    if (limits.book && hply <= BOOK_LINE_PLIES && book_move(&best_move))
        return;
    const search_limits *outer = active_limits;
    active_limits = &limits;
    search_active++;
    deepen(limits);
    search_active--;
    active_limits = outer;
}

bool search_has_own_end()
{
    return active_limits->depth < FULL_DEPTH || active_limits->nodes != 0 ||
           static_cast<uint32_t>(stop_time - start_time) < UNBOUNDED_BUDGET_MS;
}
