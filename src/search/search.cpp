#include "search/search.h"

#include <cstring>

#include "board/material.h"
#include "book/book.h"
#include "search/alphabeta.h"
#include "search/poll.h"
#include "search/searchline.h"
#include "search/threads.h"
#include "search/timecontrol.h"

constexpr int ASPIRATION = 50;

move best_move;
move ponder_move;
int search_active;
void (*on_iteration)(int depth, int score);
__thread const search_limits *active_limits;

// A mate in at most limits.mate moves for the side to move.
static bool mate_limit_reached(const search_limits &limits, int score)
{
    return limits.mate != 0 && score > MATE_SCORE_BOUND && (INFINITE_SCORE + 1 - score) / 2 <= limits.mate;
}

struct search_answer {
    move best;
    move reply;
};

// Iterative deepening from first_depth with an aspiration window around
// the last score; the main thread reports each iteration.
static search_answer deepen(const search_limits &limits, int first_depth, bool report)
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
    for (int d = first_depth; d <= last; d += ONE_PLY) {
        follow_pv = true;
        root_depth = d / ONE_PLY;
        const move line0 = pv[0][0], line1 = pv[0][1];
        int v;
        if (d == first_depth) {
            v = alphabeta(d, -INFINITE_SCORE, INFINITE_SCORE, true);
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
        if (report && on_iteration != nullptr)
            on_iteration(d, v);
        previous = v;
        if (stop_search)
            return {line0, line1};
        if (mate_limit_reached(limits, v))
            break;
    }
    return {pv[0][0], pv[0][1]};
}

// A helper thread's search: every other helper one ply ahead of the main
// thread, so that the threads do not all walk the same tree in step.
static void helper_search(const search_limits &limits, int number)
{
    active_limits = &limits;
    deepen(limits, ONE_PLY * (1 + number % 2), false);
}

void search(const search_limits &limits)
{
    set_deadline(limits.budget_ms);
    if (limits.book && hply <= BOOK_LINE_PLIES && book_move(&best_move))
        return;
    const search_limits *outer = active_limits;
    active_limits = &limits;
    search_active++;
    start_helpers(limits.threads, limits, helper_search);
    const search_answer answer = deepen(limits, ONE_PLY, true);
    stop_helpers();
    best_move = answer.best;
    ponder_move = answer.reply;
    search_active--;
    active_limits = outer;
}

long long searched_nodes() { return nodes + helper_nodes(); }

bool search_has_own_end()
{
    return active_limits->depth < FULL_DEPTH || active_limits->nodes != 0 ||
           static_cast<uint32_t>(stop_time - start_time) < UNBOUNDED_BUDGET_MS;
}
