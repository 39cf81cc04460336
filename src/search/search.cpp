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

void search()
{
    if (use_book && hply <= BOOK_LINE_PLIES && book_move(&best_move))
        return;
    search_position();
}

// A mate in at most mate_limit moves for the side to move.
static bool mate_limit_reached(int score)
{
    return mate_limit != 0 && score > MATE_SCORE_BOUND && (INFINITE_SCORE + 1 - score) / 2 <= mate_limit;
}

void search_position()
{
    search_active++;
    ply = 0;
    nodes = 0;
    next_poll = 0;
    stop_search = false;
    std::memset(pv, 0, sizeof(pv));
    std::memset(history, 0, sizeof(history));
    std::memset(killer1, 0, sizeof(killer1));
    std::memset(killer2, 0, sizeof(killer2));
    update_material();

    int previous = 0;
    for (int d = 10; d <= depth_limit * 10; d += 10) {
        follow_pv = true;
        root_depth = d / 10;
        const move line0 = pv[0][0], line1 = pv[0][1];
        int v;
        if (d == 10) {
            v = alphabeta(10, -INFINITE_SCORE, INFINITE_SCORE, true);
        } else {
            int a = previous - ASPIRATION, b = previous + ASPIRATION;
            v = alphabeta(d, a, b, true);
            if ((v <= a || v >= b) && d <= depth_limit * 10 && !stop_search) {
                if (v <= a) {
                    a = -INFINITE_SCORE;
                    b = v + 1;
                } else {
                    a = v - 1;
                    b = INFINITE_SCORE;
                }
                v = alphabeta(d, a, b, true);
                if ((v <= a || v >= b) && d <= depth_limit * 10 && !stop_search)
                    v = alphabeta(d, -INFINITE_SCORE, INFINITE_SCORE, true);
            }
        }
        if (on_iteration != nullptr)
            on_iteration(d, v);
        previous = v;
        if (stop_search) {
            best_move = line0;
            ponder_move = line1;
            search_active--;
            return;
        }
        if (mate_limit_reached(v))
            break;
    }
    best_move = pv[0][0];
    ponder_move = pv[0][1];
    search_active--;
}
