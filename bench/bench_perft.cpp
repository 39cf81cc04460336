// Perft timings: the move generator and make/unmake at full speed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/perft.h"
#include "eval/king.h"
#include "search/ttable.h"

namespace {

// The static flag limits the initialisers to the first call, so either benchmark can run first or
// alone.
void setup(const char *fen)
{
    static bool started = false;
    if (!started) {
        InitDistance();
        TTableInit();
        TTableClear();
        started = true;
    }
    std::string line = std::string("setboard ") + fen;
    // A writable copy of the command; end() stops before the string's terminator, so the zero byte
    // is added by hand.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    WB_setboard(buf.data());
}

void BM_PerftStart5(benchmark::State &state)
{
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    long long leaves = 0;
    // Each pass overwrites leaves, so it ends as the count of one pass, not a sum.
    for (auto _ : state)
        leaves = perftoption(0, 4);
    state.counters["leaves"] = static_cast<double>(leaves);
    // One pass's leaves times the passes, which kIsRate divides by the measured time: 1000 leaves
    // in 3 passes over 2 seconds give 1500 per second.
    state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftStart5)->Unit(benchmark::kMillisecond);

void BM_PerftKiwipete4(benchmark::State &state)
{
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    long long leaves = 0;
    for (auto _ : state)
        leaves = perftoption(0, 3);
    state.counters["leaves"] = static_cast<double>(leaves);
    state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(leaves) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerftKiwipete4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
