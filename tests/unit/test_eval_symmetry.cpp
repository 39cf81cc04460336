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
#include "board/material.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "eval/evaluate.h"
#include "playout.h"

namespace {

// Everything the mirroring below overwrites.
struct Saved {
    int board[64];
    int side, rights, ep, king[2];
    bool white_castled, black_castled;
    uint64_t hash;
};

// Material counts are not kept here, because restore() works them out again from the board.
Saved save()
{
    Saved s;
    std::memcpy(s.board, pos.board, sizeof s.board);
    s.side = pos.side_to_move;
    s.rights = pos.castling_rights;
    s.ep = pos.ep_square;
    std::memcpy(s.king, pos.king_square, sizeof s.king);
    s.white_castled = pos.white_has_castled;
    s.black_castled = pos.black_has_castled;
    s.hash = pos.position_key;
    return s;
}

void restore(const Saved &s)
{
    std::memcpy(pos.board, s.board, sizeof s.board);
    pos.side_to_move = s.side;
    pos.castling_rights = s.rights;
    pos.ep_square = s.ep;
    std::memcpy(pos.king_square, s.king, sizeof s.king);
    pos.white_has_castled = s.white_castled;
    pos.black_has_castled = s.black_castled;
    // Needs the board copied back first, since the counts must match the restored pieces.
    update_material();
    pos.position_key = s.hash;
}

// The colour-reversed position: every piece to the mirrored square with the
// other colour, rights, castled flags, side and en-passant square swapped.
void set_mirror(const Saved &s)
{
    // XOR with 56 flips the rank and keeps the file, so square 12 goes to 52. Negating the code
    // swaps the colour and leaves an empty 0 as it is. Reading from the saved copy matters:
    // pos.board is overwritten as the loop runs.
    for (int sq = 0; sq < 64; sq++)
        pos.board[sq ^ 56] = -s.board[sq];
    pos.side_to_move = -s.side;
    // Bits 0 and 1 trade places with bits 2 and 3: rights 9 (1 + 8) become 4 + 2 = 6.
    pos.castling_rights = ((s.rights & 1) << 2) | ((s.rights & 2) << 2) | ((s.rights & 4) >> 2) | ((s.rights & 8) >> 2);
    // A negative value means no en-passant square and must pass through unchanged; -1 ^ 56 would
    // give -57.
    pos.ep_square = s.ep < 0 ? s.ep : s.ep ^ 56;
    pos.king_square[side_index(WHITE)] = s.king[side_index(BLACK)] ^ 56;
    pos.king_square[side_index(BLACK)] = s.king[side_index(WHITE)] ^ 56;
    pos.white_has_castled = s.black_castled;
    pos.black_has_castled = s.white_castled;
    update_material();
    // The saved key belongs to the unmirrored position, so a new one is computed once all the
    // other fields are set.
    pos.position_key = full_key();
}

std::string placement()
{
    // Indexed by the absolute piece code, 1 for the king up to 6 for the pawn. The blank at 0 is
    // never printed, as empty squares become a dot.
    static const char letters[] = " kqbnrp";
    std::string out;
    for (int sq = 0; sq < 64; sq++) {
        const int code = pos.board[sq];
        char c = code == 0 ? '.' : letters[code < 0 ? -code : code];
        if (code > 0)
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
        if (sq % 8 == 7 && sq != 63)
            out += '/';
    }
    std::ostringstream o;
    o << out << (pos.side_to_move == WHITE ? " w" : " b") << " rights " << pos.castling_rights << " castled "
      << pos.white_has_castled << pos.black_has_castled;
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

TEST(eval_symmetry, side_to_move_and_colour_mirror)
{
    Rng rng{777};
    int positions = 0, side_failures = 0, mirror_failures = 0;
    std::ostringstream report;
    // Runs in the middle of a playout, so it has to hand the position back as it found it.
    const auto check = [&] {
        const Saved here = save();
        const int score = evaluate();
        positions++;

        // Only the side changes, so a score of 35 must become exactly -35. A bonus for having the
        // move would break this equality.
        pos.side_to_move = -pos.side_to_move;
        const int turned = evaluate();
        pos.side_to_move = -pos.side_to_move;
        // The counter goes up only on a mismatch, and only the first six are written to the
        // report.
        if (turned != -score && ++side_failures <= 6)
            report << placement() << ": " << score << ", other side to move " << turned << "\n";

        // Colours and side to move both swap, so the score must stay equal here, not change sign.
        set_mirror(here);
        const int mirrored = evaluate();
        if (mirrored != score && ++mirror_failures <= 6)
            report << placement() << " (mirror): " << mirrored << ", original " << score << "\n";
        restore(here);
        // A fatal failure only leaves this lambda; ASSERT_NO_FATAL_FAILURE around playout() is
        // what ends the test.
        ASSERT_TRUE(position_ok());
    };
    // Needs a non-empty list, as the modulus would otherwise be zero. The generator is shared by
    // reference, so its sequence runs on from game to game.
    const auto pick = [&](const std::vector<move> &legal) { return legal[rng.next() % legal.size()]; };
    for (const char *start : STARTS)
        for (int game = 0; game < 8; game++)
            ASSERT_NO_FATAL_FAILURE(playout(start, 60, check, pick));
    // Keeps the test from passing on too few positions: 7 starts times 8 games is 56 games, so
    // about 54 positions each are needed.
    EXPECT_GT(positions, 3000);
    EXPECT_EQ(side_failures, 0) << report.str();
    EXPECT_EQ(mirror_failures, 0) << report.str();
}

// The evaluation reads the position and changes none of it.
TEST(eval_symmetry, evaluation_leaves_the_position_alone)
{
    set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Saved before = save();
    // The last two entries pack two counts into one number: 2 minors and 3 majors give 32.
    int counters[6] = {pos.material.pieces[0], pos.material.pieces[1], pos.material.pawns[0],
                       pos.material.pawns[1], pos.material.minors[0] + 10 * pos.material.majors[0], pos.material.minors[1] + 10 * pos.material.majors[1]};
    const int first = evaluate();
    EXPECT_EQ(evaluate(), first);
    EXPECT_EQ(std::memcmp(before.board, pos.board, sizeof before.board), 0);
    EXPECT_EQ(pos.position_key, before.hash);
    EXPECT_EQ(pos.side_to_move, before.side);
    EXPECT_EQ(counters[0], pos.material.pieces[0]);
    EXPECT_EQ(counters[1], pos.material.pieces[1]);
    EXPECT_EQ(counters[2], pos.material.pawns[0]);
    EXPECT_EQ(counters[3], pos.material.pawns[1]);
    EXPECT_EQ(counters[4], pos.material.minors[0] + 10 * pos.material.majors[0]);
    EXPECT_EQ(counters[5], pos.material.minors[1] + 10 * pos.material.majors[1]);
    EXPECT_TRUE(position_ok());
}
