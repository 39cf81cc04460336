// Perft timings: the move generator and make/unmake at full speed.
#include <benchmark/benchmark.h>

#include "board/perft.h"
#include "perf_setup.h"

namespace {

// Passes depth - 1 to perft_count, so the 5 of perft_start_5 becomes 4. The position is set up
// once, before timing, so perft_count must leave it as found for later iterations to count the
// same tree.
void run_perft(benchmark::State &state, const char *fen, int depth)
{
    perf_setboard(fen);
    long long leaves = 0;
    for (auto _ : state)
        leaves = perft_count(0, depth - 1);
    state.counters["leaves"] = static_cast<double>(leaves);
    // leaves holds one iteration's count, hence the multiplication before kIsRate divides by time.
    state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void perft_start_5(benchmark::State &state)
{
    run_perft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5);
}
BENCHMARK(perft_start_5)->Unit(benchmark::kMillisecond);

void perft_kiwipete_4(benchmark::State &state)
{
    run_perft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4);
}
BENCHMARK(perft_kiwipete_4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
