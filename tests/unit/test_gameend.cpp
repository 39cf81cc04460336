// Game-end detection: the result line after a move, the order of the
// tests that decide it, and the material-draw rule.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/material.h"
#include "engine_fixture.h"
#include "frontend/gameend.h"
#include "frontend/session.h"
#include "xboard/control.h"

namespace {

// Runs print_result on the present position with game_over cleared first;
// returns what it printed.
std::string result_line()
{
    pos.game_over = false;
    testing::internal::CaptureStdout();
    print_result();
    return testing::internal::GetCapturedStdout();
}

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

TEST(game_end, result_lines)
{
    struct Case {
        const char *what;
        const char *fen;
        const char *moves;
        const char *line;  // empty: no result
    };
    const Case cases[] = {
        {"black mates", START, "f2f3 e7e5 g2g4 d8h4", "0-1 {Black mates}\n"},
        {"white mates", START, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", "1-0 {White mates}\n"},
        {"one move before mate", START, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6", ""},
        {"black stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", "1/2-1/2 {Stalemate}\n"},
        {"white stalemated", "8/8/8/8/8/6k1/5q2/7K w - - 0 1", "", "1/2-1/2 {Stalemate}\n"},
        {"check that is not mate", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", ""},
        {"fifty-move rule", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", "a1a2", "1/2-1/2 {Draw by fifty move rule}\n"},
        {"ninety-nine half-moves", "4k3/8/8/8/8/8/8/R3K3 w - - 98 80", "a1a2", ""},
        // The mating move also brings the counter to 100: the mate is reported.
        {"mate on the hundredth half-move", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "a1a8", "1-0 {White mates}\n"},
        {"king and knight against king", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "",
         "1/2-1/2 {Draw by insufficient material}\n"},
        {"king against king and bishop", "4kb2/8/8/8/8/8/8/4K3 w - - 0 1", "",
         "1/2-1/2 {Draw by insufficient material}\n"},
        {"bare kings after a capture", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2",
         "1/2-1/2 {Draw by insufficient material}\n"},
        {"king and bishop against king and knight", "4kn2/8/8/8/8/8/8/4KB2 w - - 0 1", "", ""},
        {"king and rook against king", "4k3/8/8/8/8/8/8/4KR2 w - - 0 1", "", ""},
        {"king and pawn against king", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "", ""},
        {"two knights against king", "4k3/8/8/8/8/8/8/4KNN1 w - - 0 1", "", ""},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        ASSERT_TRUE(play_moves(c.moves)) << c.what;
        const uint64_t hash = pos.position_key;
        const int moves_made = pos.hply;
        EXPECT_EQ(result_line(), c.line) << c.what;
        EXPECT_EQ(pos.game_over, *c.line != '\0') << c.what;
        // Looking for a legal move leaves the position as it was.
        EXPECT_EQ(pos.position_key, hash) << c.what;
        EXPECT_EQ(pos.hply, moves_made) << c.what;
        EXPECT_EQ(pos.ply, 0) << c.what;
    }
}

// Threefold repetition is reported exactly at the third occurrence of a
// position; at the fourth the test for exactly three is silent.
TEST(game_end, threefold_repetition)
{
    set_fen(START);
    const char *const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // Half-moves 1 to 7 repeat nothing three times; the eighth brings the
    // start position back for the third time.
    for (int i = 0; i < 8; i++) {
        ASSERT_TRUE(play_moves(cycle[i % 4]));
        EXPECT_EQ(result_line(), i == 7 ? "1/2-1/2 {Draw by repetition}\n" : "") << "half-move " << i + 1;
    }
    EXPECT_TRUE(pos.game_over);
    // Half-moves 9 to 11 bring the positions after Nf3, Nf6 and Ng1 back for
    // the third time; the twelfth gives the start position a fourth time.
    for (int i = 8; i < 12; i++) {
        ASSERT_TRUE(play_moves(cycle[i % 4]));
        EXPECT_EQ(result_line(), i == 11 ? "" : "1/2-1/2 {Draw by repetition}\n") << "half-move " << i + 1;
    }
    EXPECT_FALSE(pos.game_over);
}

// A stalemate is reported as such even when the stalemated position has
// also been on the board three times: the legal-move test comes first.
TEST(game_end, stalemate_before_repetition)
{
    set_fen("7k/5Q2/6K1/8/8/8/8/8 b - - 4 60");
    // Two earlier occurrences in the history window (a stalemate cannot be
    // left, so they are written in directly).
    pos.undo_stack[0].key = pos.position_key;
    pos.undo_stack[1].key = pos.position_key;
    pos.hply = 2;
    EXPECT_EQ(result_line(), "1/2-1/2 {Stalemate}\n");
    pos.hply = 0;

    // The repetition in turn comes before the fifty-move rule: the third
    // occurrence arrives with the hundredth half-move.
    set_fen("4k3/8/8/8/8/8/8/R3K3 w - - 92 80");
    ASSERT_TRUE(play_moves("a1a2 e8d8 a2a1 d8e8 a1a2 e8d8 a2a1 d8e8"));
    ASSERT_EQ(pos.fifty, 100);
    EXPECT_EQ(result_line(), "1/2-1/2 {Draw by repetition}\n");
}

// Once a result has been printed the engine stays out of the game until the
// position is set up again or a move is taken back.
TEST(game_end, end_flag_held_until_setup_or_undo)
{
    set_fen(START);
    ASSERT_TRUE(play_moves("f2f3 e7e5 g2g4 d8h4"));
    result_line();
    ASSERT_TRUE(pos.game_over);
    // Nothing to report: the flag is left as it is.
    set_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(pos.game_over);
    pos.game_over = true;
    testing::internal::CaptureStdout();
    print_result();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(pos.game_over);

    set_fen(START);
    ASSERT_TRUE(play_moves("f2f3 e7e5 g2g4 d8h4"));
    result_line();
    ASSERT_TRUE(pos.game_over);
    run_command("undo");
    EXPECT_FALSE(pos.game_over);
    set_fen(START);
}

// The WinBoard move command announces the result itself.
TEST(game_end, usermove_reports_mate)
{
    set_fen(START);
    run_command("force");
    ASSERT_TRUE(play_moves("f2f3 e7e5 g2g4"));
    pos.game_over = false;
    const std::string out = run_command("usermove d8h4");
    EXPECT_NE(out.find("0-1 {Black mates}\n"), std::string::npos) << out;
    EXPECT_TRUE(pos.game_over);
    force_mode = 0;
    set_fen(START);
}

TEST(game_end, draw_by_material)
{
    struct Case {
        int white_pieces, black_pieces, white_pawns, black_pawns;
        bool draw;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},       // bare kings
        {300, 0, 0, 0, true},     // knight
        {310, 0, 0, 0, true},     // bishop
        {0, 300, 0, 0, true},
        {0, 310, 0, 0, true},
        {311, 0, 0, 0, false},
        {500, 0, 0, 0, false},    // rook
        {600, 0, 0, 0, false},    // two knights
        {310, 300, 0, 0, false},  // a minor piece each
        {300, 300, 0, 0, false},
        {0, 0, 100, 0, false},    // a pawn
        {0, 0, 0, 100, false},
        {300, 0, 0, 100, false},
        {0, 900, 0, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(insufficient_material(c.white_pieces, c.black_pieces, c.white_pawns, c.black_pawns), c.draw)
            << c.white_pieces << " " << c.black_pieces << " " << c.white_pawns << " " << c.black_pawns;
}
