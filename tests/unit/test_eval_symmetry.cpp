// Symmetry of the evaluation over positions from random legal playouts:
// the score is from the side to move's point of view, and every black term
// is the mirror image of the white one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "playout.h"

namespace {

// Everything the mirroring below overwrites.
struct Saved {
    int board[64];
    int side, rights, ep, king[3];
    bool white_castled, black_castled;
    uint64_t hash;
};

Saved save()
{
    Saved s;
    std::memcpy(s.board, g_pions, sizeof s.board);
    s.side = g_side;
    s.rights = castling_rights;
    s.ep = g_enpassant;
    std::memcpy(s.king, g_king_pos, sizeof s.king);
    s.white_castled = g_blanc_a_roque;
    s.black_castled = g_noir_a_roque;
    s.hash = g_hash;
    return s;
}

void restore(const Saved &s)
{
    std::memcpy(g_pions, s.board, sizeof s.board);
    g_side = s.side;
    castling_rights = s.rights;
    g_enpassant = s.ep;
    std::memcpy(g_king_pos, s.king, sizeof s.king);
    g_blanc_a_roque = s.white_castled;
    g_noir_a_roque = s.black_castled;
    maj_materiel();
    g_hash = s.hash;
}

// The colour-reversed position: every piece to the mirrored square with the
// other colour, rights, castled flags, side and en-passant square swapped.
void set_mirror(const Saved &s)
{
    for (int sq = 0; sq < 64; sq++)
        g_pions[sq ^ 56] = -s.board[sq];
    g_side = -s.side;
    castling_rights = ((s.rights & 1) << 2) | ((s.rights & 2) << 2) | ((s.rights & 4) >> 2) | ((s.rights & 8) >> 2);
    g_enpassant = s.ep < 0 ? s.ep : s.ep ^ 56;
    g_king_pos[2] = s.king[0] ^ 56;
    g_king_pos[0] = s.king[2] ^ 56;
    g_blanc_a_roque = s.black_castled;
    g_noir_a_roque = s.white_castled;
    maj_materiel();
    g_hash = set_hash();
}

std::string placement()
{
    static const char letters[] = " kqbnrp";
    std::string out;
    for (int sq = 0; sq < 64; sq++) {
        const int code = g_pions[sq];
        char c = code == 0 ? '.' : letters[code < 0 ? -code : code];
        if (code > 0)
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
        if (sq % 8 == 7 && sq != 63)
            out += '/';
    }
    std::ostringstream o;
    o << out << (g_side == WHITE ? " w" : " b") << " rights " << castling_rights << " castled "
      << g_blanc_a_roque << g_noir_a_roque;
    return o.str();
}

const char *const STARTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2qk2r/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2QK2R w KQkq - 0 7",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/pp3ppp/2p5/8/8/2P5/PP3PPP/4K3 w - - 0 1",
    "2b1k3/4p3/8/8/8/8/3P4/2B1K1N1 w - - 0 1",
};

}  // namespace

TEST(EvalSymmetry, SideToMoveAndColourMirror)
{
    Rng rng{777};
    int positions = 0, side_failures = 0, mirror_failures = 0;
    std::ostringstream report;
    const auto check = [&] {
        const Saved here = save();
        const int score = evaluer();
        positions++;

        g_side = -g_side;
        const int turned = evaluer();
        g_side = -g_side;
        if (turned != -score && ++side_failures <= 6)
            report << placement() << ": " << score << ", other side to move " << turned << "\n";

        set_mirror(here);
        const int mirrored = evaluer();
        if (mirrored != score && ++mirror_failures <= 6)
            report << placement() << " (mirror): " << mirrored << ", original " << score << "\n";
        restore(here);
        ASSERT_TRUE(position_ok());
    };
    const auto pick = [&](const std::vector<move> &legal) { return legal[rng.next() % legal.size()]; };
    for (const char *start : STARTS)
        for (int game = 0; game < 8; game++)
            ASSERT_NO_FATAL_FAILURE(playout(start, 60, check, pick));
    EXPECT_GT(positions, 3000);
    EXPECT_EQ(side_failures, 0) << report.str();
    EXPECT_EQ(mirror_failures, 0) << report.str();
}

// The evaluation reads the position and changes none of it.
TEST(EvalSymmetry, EvaluationLeavesThePositionAlone)
{
    set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Saved before = save();
    int counters[6] = {score_materiel_piece[0], score_materiel_piece[1], score_materiel_pion[0],
                       score_materiel_pion[1], WhiteMinors + 10 * WhiteMajors, BlackMinors + 10 * BlackMajors};
    const int first = evaluer();
    EXPECT_EQ(evaluer(), first);
    EXPECT_EQ(std::memcmp(before.board, g_pions, sizeof before.board), 0);
    EXPECT_EQ(g_hash, before.hash);
    EXPECT_EQ(g_side, before.side);
    EXPECT_EQ(counters[0], score_materiel_piece[0]);
    EXPECT_EQ(counters[1], score_materiel_piece[1]);
    EXPECT_EQ(counters[2], score_materiel_pion[0]);
    EXPECT_EQ(counters[3], score_materiel_pion[1]);
    EXPECT_EQ(counters[4], WhiteMinors + 10 * WhiteMajors);
    EXPECT_EQ(counters[5], BlackMinors + 10 * BlackMajors);
    EXPECT_TRUE(position_ok());
}
