// The repetition counters: repetitions (earlier occurrences, for the search) and
// game_repetitions (occurrences including the present one, for the game's end).
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "search/repetition.h"

namespace {

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Tries the first legal move and takes it back, as the game-end test does:
// this leaves the present position's key in the history entry at hply.
void try_a_move()
{
    gen_all_moves();
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++)
        if (make_move(pos.move_stack[i])) {
            unmake_move();
            return;
        }
    FAIL() << "no legal move";
}

}  // namespace

TEST(repetition, knights_out_and_back)
{
    set_fen(START);
    try_a_move();
    EXPECT_EQ(repetitions(), 0);
    EXPECT_EQ(game_repetitions(), 1);

    ASSERT_TRUE(play_moves("g1f3 g8f6 f3g1 f6g8"));
    ASSERT_EQ(pos.fifty, 4);
    ASSERT_EQ(pos.hply, 4);
    EXPECT_EQ(repetitions(), 1);  // entry 0 holds the start position
    try_a_move();
    EXPECT_EQ(repetitions(), 1);
    EXPECT_EQ(game_repetitions(), 2);

    ASSERT_TRUE(play_moves("g1f3 g8f6 f3g1 f6g8"));
    EXPECT_EQ(repetitions(), 2);
    try_a_move();
    EXPECT_EQ(game_repetitions(), 3);

    // In between, after 1. Nf3 Nf6 2. Ng1 the position after Ng1 is new.
    set_fen(START);
    ASSERT_TRUE(play_moves("g1f3 g8f6 f3g1"));
    EXPECT_EQ(repetitions(), 0);
}

// Only the window since the last capture or pawn move is looked at.
TEST(repetition, window_starts_at_last_irreversible_move)
{
    set_fen(START);
    ASSERT_TRUE(play_moves("e2e4 d7d5 e4d5"));
    ASSERT_EQ(pos.fifty, 0);
    EXPECT_EQ(repetitions(), 0);
    try_a_move();
    EXPECT_EQ(game_repetitions(), 1);  // entry hply only

    ASSERT_TRUE(play_moves("g8f6 g1f3 f6g8 f3g1"));
    EXPECT_EQ(repetitions(), 1);  // the position right after the capture

    // The same history, with the window cut one entry short: the earlier
    // occurrence at its very start no longer counts.
    set_fen(START);
    ASSERT_TRUE(play_moves("g1f3 g8f6 f3g1 f6g8"));
    try_a_move();
    pos.fifty = 3;
    EXPECT_EQ(repetitions(), 0);
    EXPECT_EQ(game_repetitions(), 1);
    pos.fifty = 0;
    EXPECT_EQ(repetitions(), 0);
    EXPECT_EQ(game_repetitions(), 1);
    pos.fifty = -1;
    EXPECT_EQ(repetitions(), 0);
    EXPECT_EQ(game_repetitions(), 0);
    pos.fifty = 4;
    EXPECT_EQ(repetitions(), 1);
    EXPECT_EQ(game_repetitions(), 2);
}

// The same placement counts only with the same side to move, the same
// castling rights and the same en-passant square.
TEST(repetition, same_placement_other_state_does_not_count)
{
    struct Case {
        const char *what;
        const char *fen;
        const char *moves;
        int repetitions;
    };
    const Case cases[] = {
        // The rook loses a tempo: the placement of the start comes back with
        // black to move.
        {"other side to move", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2 e8d8 a2a3 d8e8 a3a1", 0},
        {"same side to move", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2 e8d8 a2a3 d8e8 a3a1 e8d8 a1a3 d8e8 a3a1", 1},
        // The rooks go out and back: the rights on the king side are gone.
        {"castling rights lost", START, "g1f3 g8f6 h1g1 h8g8 g1h1 g8h8 f3g1 f6g8", 0},
        // After e2e4 the en-passant square is set; it is gone once the
        // kings have gone out and back.
        {"en-passant square gone", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4 e8d8 e1d1 d8e8 d1e1", 0},
        {"without en-passant square", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
         "e2e4 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1", 1},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        ASSERT_TRUE(play_moves(c.moves)) << c.what;
        EXPECT_EQ(repetitions(), c.repetitions) << c.what;
        try_a_move();
        EXPECT_EQ(game_repetitions(), c.repetitions + 1) << c.what;
    }
}

// A position set up with a half-move clock larger than the history: the
// window starts at entry 0, never before it.
TEST(repetition, setup_with_half_move_clock)
{
    set_fen("4k3/8/8/8/8/8/8/R3K3 w - - 30 40");
    ASSERT_EQ(pos.fifty, 30);
    ASSERT_EQ(pos.hply, 0);
    // hply - fifty would lie 30 entries before the stack.
    EXPECT_EQ(repetitions(), 0);
    try_a_move();
    EXPECT_EQ(game_repetitions(), 1);

    ASSERT_TRUE(play_moves("a1a2 e8d8 a2a1 d8e8"));
    ASSERT_EQ(pos.fifty, 34);
    EXPECT_EQ(repetitions(), 1);
    try_a_move();
    EXPECT_EQ(game_repetitions(), 2);
}
