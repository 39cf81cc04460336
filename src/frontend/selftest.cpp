#include "frontend/selftest.h"

#include <cstdio>

#include "board/board.h"
#include "board/fen.h"
#include "board/perft.h"
#include "book/book.h"
#include "frontend/arguments.h"
#include "frontend/session.h"
#include "search/bench.h"
#include "search/clock.h"
#include "search/searchline.h"
#include "search/ttable.h"

void xboard_perft(char *line)
{
    long long n = 0;
    const char *typed = "";
    int typed_len = 0;
    number_after_word(line, "perft", &n, &typed, &typed_len);
    if (n == 0) {
        std::printf("Usage : perft <depth>\n");
        return;
    }
    // The depth as typed: a number beyond long long reads as its bound.
    if (n > max_perft_depth()) {
        std::printf("perft: depth %.*s is too deep, at most %d here\n", typed_len, typed, max_perft_depth());
        return;
    }
    for (int depth = 1; depth <= n; depth++) {
        uint32_t t0 = now_ms();
        long long count = perft_count(0, depth - 1);
        uint32_t elapsed = now_ms() - t0;
        std::printf("depth %d - total moves=%lld (time=%.2f s)\n", depth, count, elapsed / 1000.0);
    }
}

// Bench leaves the game it interrupted at the start position, with the
// user's settings as they were.
void xboard_bench(char *)
{
    const bool saved_book = use_book;
    const int saved_post = show_thinking;
    const int saved_side = engine_side;

    new_game();
    tt_clear();
    show_thinking = 0;
    use_book = false;
    set_position_from_fen(BENCH_FEN);
    std::printf("setboard %s\n", BENCH_FEN);

    uint32_t best = 0;
    for (int run = 0; run < BENCH_RUNS; run++) {
        std::printf("Searching to depth %d... ", BENCH_DEPTH);
        const uint32_t elapsed = timed_bench_search();
        std::printf("Time: %u ms\n", elapsed);
        if (run == 0 || elapsed < best)
            best = elapsed;
    }
    std::printf("Best time: %u ms\n", best);
    std::printf("Nodes: %lld\n", nodes);
    if (best == 0)
        std::printf("(invalid)\n");
    else
        std::printf("Nodes per second: %.2f kn/s\n", static_cast<float>(static_cast<double>(nodes) / best));
    // Last, the node count and the speed in the lines that testing
    // frameworks read; the clock counts whole milliseconds, so a search
    // that took less than one counts as one.
    const long long timed_ms = best > 0 ? best : 1;
    std::printf("%lld nodes\n", nodes);
    std::printf("%lld nps\n", nodes * 1000LL / timed_ms);

    new_game();
    tt_clear();
    show_thinking = saved_post;
    use_book = saved_book;
    engine_side = saved_side;
}
