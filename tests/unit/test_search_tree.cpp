// The search tree is fixed: node counts, scores, lines and moves of
// fixed-depth searches must not move when the engine is made faster.
// Shallow searches of varied positions here (they run in the debug builds
// too, with the position checked after every move); deeper ones in the
// slow tests. The bench position is pinned by the bench signature.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

const tree_case SHALLOW_CASES[] = {
    // Start position, kiwipete, an open and a closed middlegame, a sharp
    // Sicilian, a position full of captures, a promotion.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, "e2e4",
     "35 13131 e2e4 e7e5 b1c3 b8c6 g1f3"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, "e2a6",
     "95 161918 e2a6 b4c3 d2c3 h3g2 f3g2 e6d5"},
    {"r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 0 10", 5, "c1e3",
     "17 88486 c1e3 c8e6 a1c1 d8b6 d1d2"},
    {"r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BBPP/R2QNRK1 w - - 0 11", 5, "e1d3",
     "82 47970 e1d3 d7f6 d1b3 f5e4 f3e4"},
    {"r1b1kb1r/1pqp1ppp/p1n1pn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 0 8", 4, "d4c6",
     "101 59315 d4c6 d7c6 e1g1 f8d6"},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, "d2d4",
     "-540 32676 d2d4 a3b4 a1b1 a8a7"},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, "d7c8q",
     "544 27602 d7c8q d8c8"},
    // Castling on either side among rook moves from the same squares:
    // killers and history know a castle by the king's two files (e1c1),
    // not by the rook square it is made as (e1a1).
    {"r3k2r/pp3ppp/8/8/8/8/PP3PPP/R3K2R w KQkq - 0 1", 6, "e1c1",
     "12 12789 e1c1 a8c8 c1b1 c8c7 h1e1 c7e7 b1c2 f7f6"},
    {"4k3/8/8/8/8/8/6PP/R3K2R w KQ - 0 1", 6, "a1a7",
     "1496 87252 a1a7 e8d8 e1d2 d8e8 h1e1 e8d8 e1e7"},
    // Endgames with few pieces, searched deeper.
    {"6k1/5pp1/7p/8/3Q4/6P1/q4PKP/8 w - - 0 1", 7, "d4d8",
     "18 263570 d4d8 g8h7 d8d3 h7g8 g2f3 a2a8 d3e4 a8c8 h2h4 g8f8"},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7, "b4c4",
     "-3 69244 b4c4 h5c5 c4f4 h4g3 f4f6 g3g2 f6g6 g2f2 e2e4"},
    {"8/5pk1/4p1p1/3bP3/5P2/2B3K1/6P1/8 w - - 0 1", 7, "c3b4",
     "20 16673 c3b4 g7h6 b4e7 h6h5 e7f6 d5e4 g3f2"},
    {"8/pp3k2/2p1p1p1/3pP1P1/3P4/2P2K2/PP6/8 w - - 0 1", 7, "f3e3",
     "43 14749 f3e3 f7e7 a2a4 e7d7 a4a5 d7e7 b2b4"},
};

TEST(search_tree, shallow_searches_of_varied_positions)
{
    for (const tree_case &c : SHALLOW_CASES)
        expect_search_tree(c);
}

}  // namespace
