// The modern search: principal-variation search with reductions and
// pruning, its own move ordering and the tuned evaluation. It plays when a
// search's limits ask for it; the deepening at the root (search.cpp) is
// shared with the classic search.
#pragma once

#include "board/board.h"
#include "search/limits.h"

// What each thread of a modern search starts from: empty ordering tables.
void start_modern_search();
// One search of the root at depth d (tenths of a ply), in an aspiration
// window around the previous score when windowed.
int modern_root_search(int d, int previous, bool windowed);
// The main thread, after a completed depth whose best move is best: true
// when the clock's soft limit says to play now rather than search deeper.
bool modern_time_to_stop(const search_limits &limits, const move &best, int depth);

// The modern search's clock: a soft limit (the time a move should take:
// no depth starts once 60% of it is spent)
// and a hard one (the deadline), both to the millisecond.
struct modern_budget {
    long long soft_ms;
    long long hard_ms;
};
modern_budget plan_modern_move(long long time_left_ms, long long increment_ms, int moves_to_go, int overhead_ms);
