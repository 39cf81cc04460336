// Material and pawn-file counters computed from the board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/makemove.h"
#include "board/material.h"
#include "engine_fixture.h"

namespace {

void expect_sentinels(const std::string &what)
{
    EXPECT_EQ(pos.pawn_rank[0][0], 0) << what;
    EXPECT_EQ(pos.pawn_rank[0][9], 0) << what;
    EXPECT_EQ(pos.pawn_rank[1][0], 7) << what;
    EXPECT_EQ(pos.pawn_rank[1][9], 7) << what;
}

TEST(board_material, piece_values)
{
    const int values[7] = {0, 1000, 900, 310, 300, 500, 100};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(piece_value[i], values[i]) << i;
}

TEST(board_material, start_position)
{
    set_start_position();
    EXPECT_EQ(pos.material.pieces[0], 3120);
    EXPECT_EQ(pos.material.pieces[1], 3120);
    EXPECT_EQ(pos.material.pawns[0], 800);
    EXPECT_EQ(pos.material.pawns[1], 800);
    EXPECT_EQ(pos.material.minors[0], 4);
    EXPECT_EQ(pos.material.minors[1], 4);
    EXPECT_EQ(pos.material.majors[0], 4);
    EXPECT_EQ(pos.material.majors[1], 4);
    for (int x = 1; x <= 8; x++) {
        EXPECT_EQ(pos.pawn_rank[0][x], 6) << x;
        EXPECT_EQ(pos.pawn_rank[1][x], 1) << x;
    }
    expect_sentinels("start");
    for (int side : {WHITE, BLACK}) {
        EXPECT_EQ(count_piece_material(side), 3120);
        EXPECT_EQ(count_pawn_material(side), 800);
        EXPECT_EQ(count_minors(side), 4);
        EXPECT_EQ(count_majors(side), 4);
    }
    // Side 0 owns nothing.
    EXPECT_EQ(count_piece_material(0), 0);
    EXPECT_EQ(count_pawn_material(0), 0);
    EXPECT_EQ(count_minors(0), 0);
    EXPECT_EQ(count_majors(0), 0);
}

TEST(board_material, counts_by_position)
{
    const struct {
        const char *fen;
        int piece[2], pawn[2], minors[2], majors[2];
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {"4k3/pppppppp/8/8/8/8/8/4K3 w - - 0 1", {0, 0}, {0, 800}, {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/8/8/RNBQK3 w - - 0 1", {2010, 0}, {0, 0}, {2, 0}, {3, 0}},
        {"qqqqk3/8/8/8/8/8/8/4K3 w - - 0 1", {0, 3600}, {0, 0}, {0, 0}, {0, 8}},
        {"4k3/8/8/8/8/8/8/BBNNK3 b - - 0 1", {1220, 0}, {0, 0}, {4, 0}, {0, 0}},
        {"r3k2r/8/8/8/8/8/PP6/4K3 w - - 0 1", {0, 1000}, {200, 0}, {0, 0}, {0, 2}},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(pos.material.pieces[0], c.piece[0]) << c.fen;
        EXPECT_EQ(pos.material.pieces[1], c.piece[1]) << c.fen;
        EXPECT_EQ(pos.material.pawns[0], c.pawn[0]) << c.fen;
        EXPECT_EQ(pos.material.pawns[1], c.pawn[1]) << c.fen;
        EXPECT_EQ(pos.material.minors[0], c.minors[0]) << c.fen;
        EXPECT_EQ(pos.material.minors[1], c.minors[1]) << c.fen;
        EXPECT_EQ(pos.material.majors[0], c.majors[0]) << c.fen;
        EXPECT_EQ(pos.material.majors[1], c.majors[1]) << c.fen;
        expect_sentinels(c.fen);
    }
}

TEST(board_material, bare_king_has_no_pawn_on_any_file)
{
    set_fen("4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(pos.pawn_rank[1][x], 7) << x;
    EXPECT_EQ(pos.material.pieces[1], 0);
    EXPECT_EQ(pos.material.pawns[1], 0);
    EXPECT_EQ(pos.material.minors[1], 0);
    EXPECT_EQ(pos.material.majors[1], 0);
    set_fen("4k3/pppppppp/8/8/8/8/8/4K3 w - - 0 1");
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(pos.pawn_rank[0][x], 0) << x;
    set_start_position();
}

TEST(board_material, rearmost_pawn_per_file)
{
    // White e2 and e4, black d7 and d5; a white pawn behind a black one on
    // the h-file; pawns on the a- and h-files next to the sentinels.
    set_fen("4k3/3p4/8/3p3P/4P3/P6p/4P3/4K3 w - - 0 1");
    EXPECT_EQ(pos.pawn_rank[0][5], 6);
    EXPECT_EQ(pos.pawn_rank[1][4], 1);
    EXPECT_EQ(pos.pawn_rank[0][1], 5);
    EXPECT_EQ(pos.pawn_rank[1][1], 7);
    EXPECT_EQ(pos.pawn_rank[0][8], 3);
    EXPECT_EQ(pos.pawn_rank[1][8], 5);
    EXPECT_EQ(pos.pawn_rank[0][4], 0);
    EXPECT_EQ(pos.pawn_rank[1][5], 7);
    expect_sentinels("mixed");

    // Moves keep the entries: the rearmost e-pawn steps up, then a capture
    // moves a black pawn from the d-file to the e-file and removes a white one.
    ASSERT_TRUE(play_moves("e2e3"));
    EXPECT_EQ(pos.pawn_rank[0][5], 5);
    ASSERT_TRUE(play_moves("d5e4"));
    EXPECT_EQ(pos.pawn_rank[0][5], 5);
    EXPECT_EQ(pos.pawn_rank[1][5], 4);
    EXPECT_EQ(pos.pawn_rank[1][4], 1);
    unmake_move();
    pos.ply = 0;
    EXPECT_EQ(pos.pawn_rank[1][5], 7);
    EXPECT_EQ(pos.pawn_rank[1][4], 1);
    EXPECT_EQ(pos.pawn_rank[0][5], 5);
    unmake_move();
    pos.ply = 0;
    EXPECT_EQ(pos.pawn_rank[0][5], 6);
    expect_sentinels("after moves");
}

TEST(board_material, file_recount_matches_full_recount)
{
    set_fen("4k3/1p1p4/3p4/1P6/3P1p2/5P2/3P1P2/4K3 w - - 0 1");
    int full[2][10];
    for (int c = 0; c < 2; c++)
        for (int x = 0; x < 10; x++)
            full[c][x] = pos.pawn_rank[c][x];
    for (int sq = 0; sq < 64; sq++) {
        for (int c = 0; c < 2; c++)
            for (int x = 0; x < 10; x++)
                pos.pawn_rank[c][x] = c == 0 ? 3 : 4;   // junk on every file
        for (int f = 0; f < 8; f++)
            update_pawn_rank_file(f);
        update_pawn_rank_file(sq);
        for (int x = 1; x <= 8; x++) {
            EXPECT_EQ(pos.pawn_rank[0][x], full[0][x]) << x;
            EXPECT_EQ(pos.pawn_rank[1][x], full[1][x]) << x;
        }
        // The per-file recount never touches the sentinel columns.
        EXPECT_EQ(pos.pawn_rank[0][0], 3);
        EXPECT_EQ(pos.pawn_rank[0][9], 3);
        EXPECT_EQ(pos.pawn_rank[1][0], 4);
        EXPECT_EQ(pos.pawn_rank[1][9], 4);
    }
    update_pawn_rank();
    for (int c = 0; c < 2; c++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(pos.pawn_rank[c][x], full[c][x]) << c << " " << x;
}

// The rows kept by make and unmake equal a full recount; the check puts
// the kept rows back, so that a later step still reads what was kept.
void expect_rows_as_recounted(const std::string &what)
{
    int kept[2][10];
    std::memcpy(kept, pos.pawn_rank, sizeof(kept));
    update_pawn_rank();
    for (int side = 0; side < 2; side++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(kept[side][x], pos.pawn_rank[side][x]) << what << " " << side << " " << x;
    std::memcpy(pos.pawn_rank, kept, sizeof(kept));
}

// Set-ups may put pawns on the back ranks. The rows kept move by move
// follow the rule of the full recount there too, so that the evaluation
// reads the same rows whichever way a position was reached.
TEST(board_material, back_rank_pawns_follow_one_rule)
{
    struct back_rank_case {
        const char *fen;
        const char *moves;
    };
    const back_rank_case cases[] = {
        {"4k3/8/8/8/8/8/8/P3K2p w - - 0 1", "a1a2"},       // a white pawn steps off the first rank
        {"p3k3/8/8/8/8/8/8/4K2P b - - 0 1", "a8a7"},       // a black pawn steps off the eighth
        {"4k3/8/8/8/8/8/1p6/P3K3 b - - 0 1", "b2a1q"},     // a promotion takes a back-rank pawn
        {"7k/8/8/8/8/8/4K3/R6p w - - 0 1", "a1h1"},        // a rook takes one
    };
    for (const back_rank_case &c : cases) {
        set_fen(c.fen);
        ASSERT_TRUE(play_moves(c.moves)) << c.fen;
        expect_rows_as_recounted(std::string(c.fen) + " after " + c.moves);
        while (pos.hply > 0)
            unmake_move();
        pos.ply = 0;
        expect_rows_as_recounted(std::string(c.fen) + " taken back");
    }

    // A white pawn on the first rank is the rearmost of its file.
    set_fen("4k3/8/8/8/8/8/8/P3K3 w - - 0 1");
    EXPECT_EQ(pos.pawn_rank[0][1], 7);
    ASSERT_TRUE(play_moves("a1a2"));
    EXPECT_EQ(pos.pawn_rank[0][1], 6);
}

}  // namespace
