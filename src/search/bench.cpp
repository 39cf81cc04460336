/*
 * Times one search to a fixed depth, on whatever position the board already holds.
 */
#include "search/bench.h"

#include "search/clock.h"
#include "search/search.h"
#include "search/limits.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

constexpr int BENCH_BUDGET_MS = 60000;

const char BENCH_FEN[] = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";

uint32_t timed_bench_search(bool modern)
{
    // Entries left by an earlier run could change the node count.
    tt_clear();
    search_limits limits;
    limits.depth = modern ? MODERN_BENCH_DEPTH : BENCH_DEPTH;
    limits.modern = modern;
    limits.budget_ms = BENCH_BUDGET_MS;
    search(limits);
    return now_ms() - start_time;
}
