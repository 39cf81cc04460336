// The deeper Chess960 perft counts of the published table, kept out of the
// quick subset.
#include <gtest/gtest.h>

#include "board/board.h"
#include "perft_check.h"

namespace {

// Each entry holds a FEN, a depth and the expected leaf count. The castling field names the rooks'
// files: HFhf means rooks on h and f, with the king on g between them.
const perft_case DEEP_CASES[] = {
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 5, 8146062},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 6, 227689589},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 5, 16253601},
    {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 5, 6417013},
    {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 6, 177654692},
    {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 5, 9183776},
    {"q1bnrkr1/ppppp2p/2n2p2/4b1p1/2NP4/8/PPP1PPPP/QNB1RRKB w ge - 1 9", 5, 21093346},
    {"qn1rbbkr/ppp2p1p/1n1pp1p1/8/3P4/P6P/1PP1PPPK/QNNRBB1R w hd - 2 9", 5, 19836606},
};

TEST(chess960_deep, published_positions)
{
    // Set before the first case, since these kings and rooks castle from squares that standard
    // chess does not allow.
    pos.chess960 = true;
    for (const perft_case &c : DEEP_CASES)
        expect_perft(c);
}

}  // namespace
