// The modern search: its static exchange evaluation, its clock, what it
// finds, and its node-count signature.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "board/board.h"
#include "engine_fixture.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/see.h"
#include "search/ttable.h"

namespace {

struct exchange_case {
    const char *fen;
    const char *move;
    int value;
};

TEST(static_exchange, balances_the_captures_on_the_square)
{
    const exchange_case cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},          // a free pawn
        {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},          // pawn for pawn
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -800},        // the queen for a pawn
        {"3rk3/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 0},          // the rook behind counts, and the king takes last
        {"3rk3/3r4/8/8/8/8/3R4/3RK3 b - - 0 1", "d7d2", 0},          // the same for Black
        {"4k3/3r4/8/8/8/8/3P4/3RK3 b - - 0 1", "d7d2", -400},        // a rook for a defended pawn
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},          // en passant
        {"4k3/8/2p5/8/8/8/8/3QK3 w - - 0 1", "d1d5", -900},          // a quiet move onto a pawn's square
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d5", 0},               // and onto a free one
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", 800},            // a promotion
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", 400},          // taking as it promotes, the king taking back
        {"7k/8/8/8/8/2n5/8/R3K3 w - - 0 1", "a1a8", 0},             // a quiet rook move nobody attacks
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 500},            // the king may not take a defended piece
    };
    for (const exchange_case &c : cases) {
        set_fen(c.fen);
        move m;
        ASSERT_TRUE(read_move_text(c.move, &m)) << c.fen << " " << c.move;
        EXPECT_EQ(static_exchange(m), c.value) << c.fen << " " << c.move;
    }
}

struct clock_case {
    long long time_left_ms;
    long long increment_ms;
    int moves_to_go;
};

TEST(modern_clock, the_soft_limit_comes_first_and_the_hard_one_within_the_clock)
{
    const int overhead = 50;
    const clock_case cases[] = {
        {10000, 100, 0}, {60000, 0, 0},  {60000, 600, 0}, {1000, 0, 40}, {800, 0, 1},
        {3000, 5000, 0}, {300000, 0, 40}, {200, 100, 0},   {30, 0, 0},    {5, 0, 1},
    };
    for (const clock_case &c : cases) {
        const modern_budget b = plan_modern_move(c.time_left_ms, c.increment_ms, c.moves_to_go, overhead);
        const std::string at = std::to_string(c.time_left_ms) + "+" + std::to_string(c.increment_ms) + "/" +
                               std::to_string(c.moves_to_go);
        EXPECT_GE(b.soft_ms, MS_CLOCK_FLOOR_MS) << at;
        EXPECT_LE(b.soft_ms, b.hard_ms) << at;
        // The deadline leaves the overhead and a tenth of the clock in hand.
        if (c.time_left_ms > 10 * MS_CLOCK_FLOOR_MS + overhead)
            EXPECT_LE(b.hard_ms, (c.time_left_ms - overhead) * 9 / 10) << at;
        else
            EXPECT_EQ(b.hard_ms, MS_CLOCK_FLOOR_MS) << at;
    }
    // A game of 10 s + 0.1 s starts with about half a second a move, and
    // at most a few seconds where the search needs them.
    const modern_budget start = plan_modern_move(10000, 100, 0, overhead);
    EXPECT_GT(start.soft_ms, 300);
    EXPECT_LT(start.soft_ms, 600);
    EXPECT_LT(start.hard_ms, 2500);
}

// A fixed-depth search of the modern mode from an empty table.
std::string modern_best_move(const char *fen, int depth)
{
    set_fen(fen);
    search_limits limits;
    limits.depth = depth;
    limits.modern = true;
    tt_clear();
    const int saved_mode = protocol_mode;
    protocol_mode = PROTOCOL_UCI;
    testing::internal::CaptureStdout();
    search(limits);
    testing::internal::GetCapturedStdout();
    protocol_mode = saved_mode;
    return is_no_move(best_move) ? "" : move_text(best_move);
}

struct best_move_case {
    const char *fen;
    int depth;
    const char *best;
};

TEST(modern_search, finds_mates_and_wins_material_that_pruning_could_miss)
{
    const best_move_case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4, "a1a8"},                                   // back-rank mate
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 4, "a8b8"},                                       // the only move
        {"7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 6, "f6g6"},                                       // mate in 2, a quiet first move
        {"rnb1kbnr/pppp1ppp/8/4p3/3q4/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 3", 6, "f3d4"},      // a free queen
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 4, "h5f7"}, // scholar's mate
    };
    for (const best_move_case &c : cases) {
        EXPECT_EQ(modern_best_move(c.fen, c.depth), c.best) << c.fen;
    }
}

TEST(modern_search, bench_node_count_is_its_signature)
{
    // Any change to the modern search or the tuned evaluation moves this count.
    play.modern_search = true;
    const std::string report = run_command("bench");
    play.modern_search = false;
    EXPECT_TRUE(std::regex_search(report, std::regex("\n95500 nodes\n[0-9]+ nps\n$"))) << report;
    // The switch is the only difference: off again, bench is the classic one.
    EXPECT_TRUE(std::regex_search(run_command("bench"), std::regex("\n215771 nodes\n")));
}

}  // namespace
