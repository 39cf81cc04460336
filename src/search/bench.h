// The bench position and its timed search, whose node count is the
// engine's signature.
#pragma once

#include <cstdint>

constexpr int BENCH_DEPTH = 5;
// The modern search reaches deeper in the same time.
constexpr int MODERN_BENCH_DEPTH = 13;
constexpr int BENCH_RUNS = 3;
// The speed that bench reports is timed over at least this long.
constexpr long long BENCH_TIMING_MS = 1000;
extern const char BENCH_FEN[];

// One search of the position on the board to BENCH_DEPTH (the modern
// search: MODERN_BENCH_DEPTH) from an empty table; returns its time in
// milliseconds. The node count is left in nodes.
uint32_t timed_bench_search(bool modern);
