// Perft counts of the standard positions: the proof of the move rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/board.h"
#include "board/perft.h"
#include "engine_fixture.h"
#include "perft_check.h"

namespace {

// Counts the move sequences from known positions and compares them with fixed totals, so that a
// move wrongly generated, left out or not taken back shows up as a different number. The table
// drives the shallow counts through expect_perft, and the other tests cover the perft command's
// output, its refusals and positions without a legal move.
const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Shallow enough for every build, sanitizers included.
const perft_case QUICK_CASES[] = {
    {START, 1, 20},
    {START, 2, 400},
    {START, 3, 8902},
    {START, 4, 197281},
    {KIWIPETE, 1, 48},
    {KIWIPETE, 2, 2039},
    {KIWIPETE, 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
};

TEST(perft, standard_positions_at_shallow_depth)
{
    for (const perft_case &c : QUICK_CASES) {
        expect_perft(c);
        // Both counters must be back at zero after a count, which they are not if a move made on
        // the way down was never unmade.
        EXPECT_EQ(pos.hply, 0);
        EXPECT_EQ(pos.ply, 0);
    }
}

TEST(perft, command_prints_one_line_per_depth)
{
    set_start_position();
    const std::string out = run_command("perft 3");
    // The match stops at the time, which differs from run to run.
    EXPECT_NE(out.find("depth 1 - total moves=20 (time="), std::string::npos) << out;
    EXPECT_NE(out.find("depth 2 - total moves=400 (time="), std::string::npos) << out;
    EXPECT_NE(out.find("depth 3 - total moves=8902 (time="), std::string::npos) << out;
}

TEST(perft, usage_and_refusals)
{
    set_start_position();
    EXPECT_EQ(run_command("perft"), "Usage : perft <depth>\n");
    EXPECT_EQ(run_command("perft 0"), "Usage : perft <depth>\n");
    EXPECT_EQ(run_command("perft x"), "Usage : perft <depth>\n");
    // A negative depth prints nothing at all, unlike zero or a word, which bring the usage line.
    EXPECT_EQ(run_command("perft -2"), "");
    const std::string deep = run_command("perft 1000000");
    EXPECT_EQ(deep.find("total moves"), std::string::npos) << deep;
    // One line and no totals: the depth is refused before any count is printed.
    EXPECT_EQ(std::count(deep.begin(), deep.end(), '\n'), 1) << deep;
}

TEST(perft, mate_and_stalemate_count_zero)
{
    // Zero is expected in both positions, so the position itself is not counted as a leaf, and
    // being in check makes no difference.
    set_fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");  // mated
    EXPECT_EQ(perft_count(0, 0), 0);
    set_fen("7k/8/6QK/8/8/8/8/8 b - - 0 1");    // stalemated
    EXPECT_EQ(perft_count(0, 0), 0);
}

}  // namespace
