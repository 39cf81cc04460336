#include "search/bench.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/hash.h"
#include "book/book.h"
#include "eval/material.h"
#include "frontend/clock.h"
#include "frontend/winboard.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

constexpr int BENCH_DEPTH = 5;
constexpr int BENCH_RUNS = 3;
constexpr int BENCH_BUDGET_MS = 60000;

// 1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1,
// 8 per rank from rank 8 down.
static const int bench_position[64] = {
     0, -5, -3,  0,  0, -5, -1,  0,
    -6,  0,  0,  0,  0, -6, -6, -6,
     0, -6,  0, -2, -6,  0, -4,  0,
     0,  0,  0, -4,  0,  0,  4,  0,
     0,  0, -6,  6,  0,  0,  0,  0,
     0,  0,  6,  0,  0,  0,  6,  0,
     6,  6,  2,  0,  0,  6,  3,  6,
     5,  0,  3,  0,  5,  0,  1,  0,
};

void xboard_bench(char *)
{
    const bool saved_book = use_book;
    const int saved_post = show_thinking;

    set_start_position();
    tt_clear();
    show_thinking = 0;
    use_book = false;

    std::memcpy(board, bench_position, sizeof(board));
    king_square[2] = SQ_G1;
    king_square[0] = SQ_G8;
    white_has_castled = true;
    black_has_castled = true;
    castling_rights = 0;
    update_piece_squares();
    position_key = full_key();
    std::printf("setboard 1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1\n");

    depth_limit = BENCH_DEPTH;
    uint32_t best = 0;
    for (int run = 0; run < BENCH_RUNS; run++) {
        tt_clear();
        std::printf("Searching to depth %d... ", BENCH_DEPTH);
        set_deadline(BENCH_BUDGET_MS);
        search();
        ply = 0;
        const uint32_t elapsed = now_ms() - start_time;
        std::printf("Time: %u ms\n", elapsed);
        if (run == 0 || elapsed < best)
            best = elapsed;
    }
    std::printf("Best time: %u ms\n", best);
    std::printf("Nodes: %d\n", nodes);
    if (best == 0)
        std::printf("(invalid)\n");
    else
        std::printf("Nodes per second: %.2f kn/s\n", static_cast<float>(static_cast<double>(nodes) / best));

    set_start_position();
    tt_clear();
    show_thinking = saved_post;
    use_book = saved_book;
}
