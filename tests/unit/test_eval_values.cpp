// Worked values of the evaluation: whole positions whose score is known by
// hand, the king-safety pieces one at a time, and the closeness table.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/material.h"
#include "engine_fixture.h"
#include "eval/evaluate.h"
#include "eval/king.h"

namespace {

int square(const char *name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

}  // namespace

// Each value is worked out term by term in the comment beside it.
TEST(eval_values, whole_positions)
{
    struct Case {
        const char *what;
        const char *fen;
        int value;
    };
    const Case cases[] = {
        {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        // e-pawn table -40 -> 8, and it becomes unsupported (-5): 43 for white.
        {"after e2e4, black to move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -43},
        // Material 200, majority 30. a7: table 5, passed 6*20, +50 for the b6
        // pawn diagonally behind it. b6: table 8, backward -8, passed 5*20.
        {"passed pawn on a7 backed by b6", "4k3/P7/1P6/8/8/8/8/4K3 w - - 0 1", 505},
        // e5: 12 - 25 isolated + 4*20 passed = 67; d5 (black): table 8,
        // isolated 25, passed 3*20: -43 for white. The level d5 pawn does not
        // stop e5 from counting as passed.
        {"level pawns on neighbouring files both passed", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 24},
        // 310 - 200 material, majority -30, bishop -10 table -200 trapped,
        // b6 -2 table -40 passed, c7 +8 backward -20 passed, white king
        // 6*closeness(e1,e8) = 0, black king endgame table 30, imbalance +140.
        {"trapped bishop on a7", "4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", -74},
        {"trapped bishop on h7", "4k3/5p1B/6p1/8/8/8/8/4K3 w - - 0 1", -74},
        {"trapped black bishop on h2", "4k3/8/8/8/8/6P1/5P1b/4K3 b - - 0 1", -74},
        // 500, majority 30; knight d5: table 10, outpost 10, +6 +6 for the c4
        // and e4 pawns; c4 and e4: table 6 and 8, isolated -25 each, passed
        // 3*20 each; black king table -30; 300 of pieces: no imbalance.
        {"knight outpost backed by two pawns", "4k3/8/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 616},
        {"black knight outpost backed by two pawns", "4k3/8/8/2p1p3/3n4/8/8/4K3 b - - 0 1", 616},
        // A passed black pawn on a2 backed by b3, black to move.
        {"black passed pawn on a2 backed by b3", "4k3/8/8/8/8/1p6/p7/4K3 b - - 0 1", 505},
        // The c7 pawn that guards b6 is gone: the bishop is not trapped.
        {"bishop on a7 with an unguarded b6 pawn", "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", 263},
        // Mirror image of the trapped bishop, black to move.
        {"trapped black bishop on a2", "4k3/8/8/8/8/1P6/b1P5/4K3 b - - 0 1", -74},
        // 620, bishops -20 -20, black king table -30, imbalance +140, pair +20.
        {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 710},
        // A third bishop (d3, table 5) ends the pair bonus.
        {"three bishops", "4k3/8/8/8/8/3B4/8/2B1KB2 w - - 0 1", 1005},
        // 500 - 610, open file 15, black minors -5 -5, imbalance -140.
        {"rook against bishop and knight", "4k3/8/2b2n2/8/3R4/8/8/4K3 w - - 0 1", -245},
        // 500 - 310, open file 15, bishop -5, imbalance +35.
        {"the exchange", "4k3/8/2b5/8/3R4/8/8/4K3 w - - 0 1", 235},
        // 900 - 1000, queen closeness 3*3, black rooks on open files -30,
        // imbalance +70.
        {"queen against two rooks", "4k3/8/2r2r2/8/3Q4/8/8/4K3 w - - 0 1", -51},
        // 900 - 910, black minors -5 each; majors differ by two and black has
        // three minors more: -140.
        {"queen against three minors", "4k3/8/2bnn3/8/8/8/8/3QK3 w - - 0 1", -165},
        {"three minors against the queen", "3qk3/8/8/8/8/2BNN3/8/4K3 b - - 0 1", -165},
        // Two minors more are not enough: no imbalance term.
        {"queen against two minors", "4k3/8/2bn4/8/8/8/8/3QK3 w - - 0 1", 280},
        // 300 + table 10 + outpost 4, black king table -30; one knight is not
        // more than 300, so no imbalance term.
        {"lone knight: imbalance skipped", "4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", 284},
        // A bishop (310) is more than 300: the imbalance term (+140) applies.
        {"lone bishop: imbalance applied", "4k3/8/8/8/3B4/8/8/4K3 w - - 0 1", 434},
        // 1000; each rook: open file 15, seventh rank 20 (black king on
        // rank 8) and 20 more for the pair; black king table -30, imbalance
        // +140.
        {"two rooks on the seventh", "4k3/RR6/8/8/8/8/8/4K3 w - - 0 1", 1000 + 2 * 55 - 30 + 140},
        // King and rook against the bare king: 6*closeness(d3,d5) = 30 for white,
        // black king table 60; rook h1 open file 15, imbalance +140.
        {"bare king in the centre", "8/8/8/3k4/8/3K4/8/7R w - - 0 1", 500 + 15 + 30 - 60 + 140},
        // The bare king in the corner (table 0) is worth more to white.
        {"bare king in the corner", "k7/8/8/8/8/3K4/8/7R w - - 0 1", 500 + 15 + 6 * 2 - 0 + 140},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(evaluate(), c.value) << c.what << ": " << c.fen;
    }
}

// The second 20 of the seventh-rank rule is "20 more" on top of the first:
// a rook pair on rank 7 with no black king on rank 8 and no black pawn on
// rank 7 gets neither bonus.
TEST(eval_values, rook_pair_on_seventh_needs_something_to_attack)
{
    // 1000, open files 2*15, white king 6*closeness(e1,e6) = 12, black king
    // table of e6 50, imbalance +140.
    set_fen("8/RR6/4k3/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evaluate(), 1000 + 2 * 15 + 12 - 50 + 140);
    // The mirror image, black to move.
    set_fen("4k3/8/8/8/8/4K3/rr6/8 b - - 0 1");
    EXPECT_EQ(evaluate(), 1000 + 2 * 15 + 12 - 50 + 140);
    // With a black pawn on rank 7 both bonuses come back for both rooks;
    // the h7 pawn is one pawn more for black (-100, majority -30), isolated
    // (+25 for white) and passed (-20).
    set_fen("8/RR5p/4k3/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evaluate(), 1000 - 100 - 30 + 2 * (15 + 40) + 12 - 50 + 140 + (0 + 25 - 20));
}

TEST(eval_values, after_e2_e4_played_from_start)
{
    set_start_position();
    EXPECT_EQ(evaluate(), 0);
    ASSERT_TRUE(play_moves("e2e4"));
    EXPECT_EQ(evaluate(), -43);
    pos.side_to_move = WHITE;
    EXPECT_EQ(evaluate(), 43);
    pos.side_to_move = BLACK;
}

// A bishop more on f1 adds its value (310) and its square's (-20), and the
// pair bonus (20) when it makes two bishops; as the third, it takes the
// bonus away.
TEST(eval_values, bishop_pair_counts_exactly_two)
{
    const struct {
        const char *without, *with;
        int added;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 310 - 20 + 20},
        {"4k3/8/8/8/8/3B4/8/2B1K3 w - - 0 1", "4k3/8/8/8/8/3B4/8/2B1KB2 w - - 0 1", 310 - 20 - 20},
    };
    for (const auto &c : cases) {
        set_fen(c.without);
        const int before = evaluate();
        set_fen(c.with);
        EXPECT_EQ(evaluate() - before, c.added) << c.with;
    }
}

// Shelter of one file, from the pawn tables of both colours.
TEST(eval_values, shelter_files)
{
    struct Case {
        const char *what;
        const char *fen;
        int x;
        int white;  // white_king_file_cover(x)
    };
    const Case cases[] = {
        {"unmoved h-pawns", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq - 0 1", 8, 0},
        {"h-pawn on h3", "rnbqkbnr/pppppppp/8/8/8/7P/PPPPPPP1/RNBQ1RK1 w kq - 0 1", 8, -30},
        {"no white g-pawn", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPP1P/RNBQ1RK1 w kq - 0 1", 7, -80},
        {"no g-pawn on either side", "rnbqkbnr/pppppp1p/8/8/8/8/PPPPPP1P/RNBQ1RK1 w kq - 0 1", 7, -95},
        {"white f-pawn on f4", "rnbqkbnr/pppppppp/8/8/5P2/8/PPPPP1PP/RNBQ1RK1 w kq - 0 1", 6, -60},
        {"black h-pawn come down to h3", "rnbqkbnr/ppppppp1/8/8/8/7p/PPPPPPPP/RNBQ1RK1 w kq - 0 1", 8, -10},
        {"black f-pawn come down to f4", "rnbqkbnr/ppppp1pp/8/8/5p2/8/PPPPPPPP/RNBQ1RK1 w kq - 0 1", 6, -5},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(white_king_file_cover(c.x), c.white) << c.what;
    }
    // The black shelter reads the mirrored rows.
    set_fen("rnbqkbnr/ppppppp1/7p/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(black_king_file_cover(8), -30);
    set_fen("rnbqkbnr/pppppp1p/8/8/8/8/PPPPPP1P/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(black_king_file_cover(7), -95);
    set_fen("rnbqkbnr/pppppppp/8/5P2/8/8/PPPPP1PP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(black_king_file_cover(6), -5);
}

TEST(eval_values, king_safety)
{
    struct Case {
        const char *what;
        const char *fen;
        int white;  // white_king_safety
    };
    const Case cases[] = {
        // e1 table 10, centre files closed, flank pawns unmoved, -10 uncastled.
        {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"castled g1 behind f2 g2 h2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq - 0 1", 10},
        // 10 - 30 for the h3 pawn.
        {"castled, h-pawn on h3", "rnbqkbnr/pppppppp/8/8/8/7P/PPPPPPP1/RNBQ1RK1 w kq - 0 1", -20},
        // 10 + 0 - 15 (no black g-pawn) + (-5)/2 = -7, times 1400/3120 -> -3.
        {"raw -7 scaled by queen and rook", "k2qr3/7p/8/8/5p2/8/5PPP/6K1 w - - 0 1", -3},
        // Only the king-side right left: -14; only the queen side: -16.
        {"king-side right only", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", 10 - 14},
        {"queen-side right only", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq - 0 1", 10 - 16},
        // King on e1 with its rights: -15 for every flank file whose pawn has
        // left rank 2 (a and h here), the e-file open (-20 centre, d and f closed).
        {"centre king, flank pawns moved", "rnbqkbnr/pppp1ppp/8/8/P6P/8/1PPP1PP1/RNBQKBNR w KQkq - 0 1",
         10 - 20 - 30 - 10},
        // One colour only on the e-file: -9.
        {"centre king, half-open e-file", "rnbqkbnr/pppp1ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 10 - 9 - 10},
        // a/b/c wing: a and b in full, c at half weight (-95/2 = -47).
        // (-95/2 truncates to -47, and -37 * 1400 / 3120 to -16.)
        {"queen-side king, c-file empty", "r2qk3/pp1ppppp/8/8/8/8/PP1PPPPP/1K6 w - - 0 1",
         (10 + 0 + 0 - 95 / 2) * 1400 / 3120},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(white_king_safety(king_cover_of_pawns()), c.white) << c.what << ": " << c.fen;
    }
}

// Castling status is not scaled, and a king that has lost its rights
// without castling carries all of it.
TEST(eval_values, uncastled_king_without_rights)
{
    set_start_position();
    ASSERT_TRUE(play_moves("e2e4 e7e5 e1e2 e8e7 e2e1 e7e8"));
    ASSERT_EQ(pos.castling_rights, 0);
    ASSERT_FALSE(pos.white_has_castled);
    // e1 table 10, d/e/f files closed, no -15 terms once the rights are gone.
    EXPECT_EQ(white_king_safety(king_cover_of_pawns()), 10 - 40);
    EXPECT_EQ(black_king_safety(king_cover_of_pawns()), 10 - 40);

    // The same placement, but with black's queen and rooks gone: the 10 is
    // scaled down, the -40 is not.
    set_fen("1nb1kbn1/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 0 1");
    pos.white_has_castled = false;
    EXPECT_EQ(white_king_safety(king_cover_of_pawns()), 10 * 1220 / 3120 - 40);
}

// Which of the three king terms applies depends on the opponent's pieces.
TEST(eval_values, king_term_by_opponent_material)
{
    struct Case {
        const char *what;
        const char *fen;
        int white_term;
    };
    const Case cases[] = {
        // Queen and bishop (1210) are strong opposition: king safety.
        {"queen and bishop", "3qkb2/8/8/8/8/8/5PPP/6K1 w - - 0 1",
         (10 - 15 - 15 + (-15) / 2) * 1210 / 3120},
        // Queen and knight (1200) are not: endgame table of g1.
        {"queen and knight", "3qkn2/8/8/8/8/8/5PPP/6K1 w - - 0 1", 10},
        // Nothing but pawns against white's rook: closeness to the black king.
        {"pawns only against a rook", "4k3/4p3/8/8/8/4K3/8/R7 w - - 0 1", 6 * 2},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(king_term_white(pos.king_square[side_index(WHITE)], king_cover_of_pawns()), c.white_term) << c.what;
    }
}

TEST(eval_values, closeness)
{
    struct Case {
        const char *a;
        const char *b;
        int value;
    };
    const Case cases[] = {
        {"a1", "h8", 0}, {"e4", "e5", 6}, {"e4", "e4", 7}, {"a8", "h1", 0},
        {"b2", "d3", 5}, {"h1", "h7", 1}, {"c6", "f2", 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(closeness[square(c.a)][square(c.b)], c.value) << c.a << "-" << c.b;
        EXPECT_EQ(closeness[square(c.b)][square(c.a)], c.value) << c.b << "-" << c.a;
    }
}
