// Coordinate move text and its character converters.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "engine_fixture.h"
#include "frontend/notation.h"

namespace {

TEST(board_notation, move_text)
{
    const struct {
        const char *fen;
        move m;
        const char *text;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {52, 36, 0, 0}, "e2e4"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {60, 62, 0, 0}, "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {4, 2, 0, 0}, "e8c8"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, 2, 0}, "e7e8q"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, 4, 0}, "e7e8n"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, 3, 0}, "e7e8b"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, 5, 0}, "e7e8r"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 3, 4, 0}, "e7d8n"},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", {48, 56, -5, 0}, "a2a1r"},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", {48, 56, -2, 0}, "a2a1q"},
        {"4k3/8/8/8/8/8/7p/4K3 b - - 0 1", {55, 63, -4, 0}, "h2h1n"},
        // The letter comes from promote; an absent or odd value means queen.
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, 0, 0}, "e7e8q"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, 6, 0}, "e7e8q"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, -1, 0}, "e7e8q"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, 99, 0}, "e7e8q"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {12, 4, -3, 0}, "e7e8b"},
        // Only a pawn arriving on its last rank is a promotion.
        {"4k3/8/5N2/8/8/8/8/4K3 w - - 0 1", {21, 6, 2, 0}, "f6g8"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {56, 0, 5, 0}, "a1a8"},
        {"4k3/8/8/8/8/8/8/4K1n1 b - - 0 1", {62, 45, -4, 0}, "g1f3"},
        {"4k3/8/8/8/8/5n2/8/4K3 b - - 0 1", {45, 62, -2, 0}, "f3g1"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {52, 44, 2, 0}, "e2e3"},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", {12, 4, -2, 0}, "e7e8"},   // black pawn going back
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {52, 60, 2, 0}, "e2e1"},  // white pawn on rank 1 target
        {"8/8/8/8/8/8/8/8 w - - 0 1", {0, 0, 0, 0}, "a8a8"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", {7, 56, 0, 0}, "h8a1"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", {63, 0, 0, 0}, "h1a8"},
    };
    for (const auto &c : cases) {
        // Past the FEN reader: some of the boards have no king, or the side not to move in check.
        set_unchecked_position(c.fen);
        EXPECT_STREQ(format_move(c.m), c.text) << c.fen;
    }
    set_start_position();
}

TEST(board_notation, promotion_is_judged_on_the_board_at_call_time)
{
    set_fen("4k3/4P3/8/8/8/8/8/4K3 w - - 0 1");
    const move m = {12, 4, 2, 0};
    EXPECT_STREQ(format_move(m), "e7e8q");
    board[12] = QUEEN;
    EXPECT_STREQ(format_move(m), "e7e8");
    board[12] = -PAWN;
    EXPECT_STREQ(format_move(m), "e7e8");
    set_start_position();
}

TEST(board_notation, static_buffer_is_overwritten)
{
    set_start_position();
    const char *first = format_move({52, 36, 0, 0});
    const std::string kept = first;
    const char *second = format_move({62, 45, 0, 0});
    EXPECT_EQ(kept, "e2e4");
    EXPECT_STREQ(second, "g1f3");
    EXPECT_EQ(first, second);
    // A shorter text after a promotion leaves no stale letter behind.
    set_fen("4k3/4P3/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_STREQ(format_move({12, 4, 4, 0}), "e7e8n");
    EXPECT_STREQ(format_move({60, 61, 0, 0}), "e1f1");
    set_start_position();
}

// The piece read from the letter behind a move's squares, as the WinBoard
// and UCI move readers both take it.
TEST(board_notation, promotion_piece_from_letter)
{
    const struct {
        const char *fen;
        int from, to;
        char letter;
        int piece;
    } cases[] = {
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 12, 4, 'q', QUEEN},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 12, 4, 'n', KNIGHT},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 12, 4, 'b', BISHOP},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 12, 4, 'r', ROOK},
        // No letter, an upper-case one or a king: a queen.
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 12, 4, '\0', QUEEN},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 12, 4, 'N', QUEEN},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 12, 4, 'k', QUEEN},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", 48, 56, 'n', -KNIGHT},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", 48, 56, 'x', -QUEEN},
        // Not a pawn reaching its last rank: no promotion, whatever the letter.
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 52, 44, 'q', 0},
        {"4k3/8/5N2/8/8/8/8/4K3 w - - 0 1", 21, 6, 'n', 0},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 12, 4, 'q', 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 52, 60, 'q', 0},
    };
    for (const auto &c : cases) {
        // Past the FEN reader: some of the boards have no king, or the side not to move in check.
        set_unchecked_position(c.fen);
        EXPECT_EQ(promotion_piece(c.from, c.to, c.letter), c.piece) << c.fen << " " << c.letter;
    }
    set_start_position();
}

// The words the console takes for a bare move: the shape of a move, legal
// or not, and nothing else.
TEST(board_notation, move_text_shape)
{
    const struct {
        const char *word;
        bool is_move;
    } cases[] = {
        {"e2e4", true},   {"a1h8", true},   {"h8a1", true},   {"e7e8q", true}, {"a2a1r", true},
        {"b7b8b", true},  {"g7g8n", true},  {"e2e5", true},   {"a1a1", true},  {"e2e4q", true},
        {"e2e4Q", false}, {"e7e8k", false}, {"e7e8qq", false}, {"e2e", false}, {"e2", false},
        {"", false},      {"E2E4", false},  {"e2-e4", false}, {"i2i4", false}, {"e0e4", false},
        {"e2e9", false},  {"Nf3", false},   {"help", false},  {"e2e4e5", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_move_text(c.word), c.is_move) << c.word;
}

TEST(board_notation, square_converters)
{
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(file_letter(sq), 'a' + (sq & 7)) << sq;
        EXPECT_EQ(rank_digit(sq), 8 - (sq >> 3)) << sq;
        EXPECT_EQ(file_of_letter(file_letter(sq)) + rank_offset_of_digit(static_cast<char>('0' + rank_digit(sq))), sq) << sq;
        EXPECT_EQ(read_square(file_letter(sq), static_cast<char>('0' + rank_digit(sq))), sq) << sq;
    }
    const int rank_base[8] = {56, 48, 40, 32, 24, 16, 8, 0};
    for (int d = 1; d <= 8; d++)
        EXPECT_EQ(rank_offset_of_digit(static_cast<char>('0' + d)), rank_base[d - 1]) << d;
    for (char c : {'A', 'H', 'i', 'z', '`', '1', ' ', '\0', '\xe9'})
        EXPECT_EQ(file_of_letter(c), -1) << static_cast<int>(c);
    for (char c : {'0', '9', 'a', '/', ' ', '\0', '\xb9'})
        EXPECT_EQ(rank_offset_of_digit(c), -1) << static_cast<int>(c);
    // The sum alone would hide a bad letter: i1 adds up to h2.
    EXPECT_EQ(read_square('i', '1'), -1);
    EXPECT_EQ(read_square('a', '9'), -1);
    EXPECT_EQ(read_square('A', '1'), -1);
    EXPECT_EQ(read_square('h', '0'), -1);
}

}  // namespace
