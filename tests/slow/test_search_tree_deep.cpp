// Seven-ply searches of the middlegames: the search tree pinned by node
// count, score, line and move, kept out of the quick subset.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

// Each entry holds a FEN, the depth, the best move and the last output line without its depth and
// time. In the first, 52 is the score, 1082382 the node count and the rest the line. The node
// counts are exact, so a change to move ordering, pruning or evaluation can alter them even when
// the best move stays the same.
const tree_case DEEP_CASES[] = {
    {"1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1", 7, "g2e4",
     "52 1082382 g2e4 c8d7 e4g6 h7g6 g5e4 d6c6 c1d2"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7, "d2d4",
     "35 144159 d2d4 d7d5 e2e3 b8c6 b1c3 g8f6 g1f3"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7, "e2a6",
     "36 2105256 e2a6 b4c3 d2c3 e6d5 e5g4 h3g2 f3g2 d5e4 g4f6 g7f6 c3f6 e7f6 g2e4"},
    {"r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 0 10", 7, "d1b3",
     "4 1731315 d1b3 c6b4 d3e2 c8f5 c1g5 f5c2 b3a3"},
    {"r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BBPP/R2QNRK1 w - - 0 11", 7, "e1d3",
     "84 417357 e1d3 d7f6 d1b3 f5e4 f3e4 d8d7 f2e3"},
    {"r1b1kb1r/1pqp1ppp/p1n1pn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 0 8", 7, "e1g1",
     "74 3765295 e1g1 f8b4 e3g5 b4c3 g5f6 c3b2 d4e6 d7e6 f6b2"},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 7, "c4c5",
     "-596 1363927 c4c5 b6c5 b4c5 a3c5 d2d4 b2a1q d1a1 c5a7 e4e5"},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 7, "d7c8q",
     "556 138451 d7c8q d8c8"},
};

TEST(search_tree_deep, seven_plies)
{
    // The checks are non-fatal, so a mismatch in one position does not keep the later ones from
    // running.
    for (const tree_case &c : DEEP_CASES)
        expect_search_tree(c);
}

}  // namespace
