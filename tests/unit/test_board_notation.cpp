// Coordinate move text and its character converters.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "engine_fixture.h"
#include "frontend/notation.h"
#include "frontend/session.h"

namespace {

TEST(board_notation, move_text)
{
    const struct {
        const char *fen;
        move m;
        const char *text;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {52, 36, 0, 0}, "e2e4"},
        // Castling, the king onto its own rook, is written as the king's move of two files.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {60, 63, 0, 0}, "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {4, 0, 0, 0}, "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {60, 56, 0, 0}, "e1c1"},
        // A rook's move from e1 is its own.
        {"3k4/8/8/8/8/8/8/K3R2R w - - 0 1", {60, 62, 0, 0}, "e1g1"},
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

// Castling as each protocol writes it: the game's texts (format_move), the
// thinking lines' (format_coordinates), and what the move readers take back.
TEST(board_notation, castling_texts)
{
    const struct {
        bool chess960;
        int mode;
        const char *fen;
        move m;
        const char *game, *line;
    } cases[] = {
        {false, PROTOCOL_CONSOLE, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {60, 63, 0, 0}, "e1g1", "e1g1"},
        {false, PROTOCOL_WINBOARD, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {60, 56, 0, 0}, "e1c1", "e1c1"},
        {false, PROTOCOL_UCI, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {4, 7, 0, 0}, "e8g8", "e8g8"},
        {true, PROTOCOL_UCI, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {60, 63, 0, 0}, "e1h1", "e1h1"},
        {true, PROTOCOL_WINBOARD, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {60, 63, 0, 0}, "O-O", "e1h1"},
        {true, PROTOCOL_CONSOLE, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {4, 0, 0, 0}, "O-O-O", "e8a8"},
        {true, PROTOCOL_UCI, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", {60, 57, 0, 0}, "e1b1", "e1b1"},
        {true, PROTOCOL_WINBOARD, "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {61, 62, 0, 0}, "O-O", "f1g1"},
    };
    for (const auto &c : cases) {
        pos.chess960 = c.chess960;
        protocol_mode = c.mode;
        set_fen(c.fen);
        SCOPED_TRACE(std::string(c.fen) + (c.chess960 ? " Chess960 " : " ") + std::to_string(c.mode));
        EXPECT_STREQ(format_move(c.m), c.game);
        EXPECT_STREQ(format_coordinates(c.m), c.line);
        move read{};
        ASSERT_TRUE(read_move_text(c.line, &read));
        EXPECT_EQ(read.from, c.m.from);
        EXPECT_EQ(read.to, c.m.to);
        EXPECT_EQ(read.promote, 0);
    }
}

// The move a coordinate text names on the board: castling in standard
// chess is read from the king's move of two files, and the king taking
// its own rook names nothing there.
TEST(board_notation, move_texts_read_on_the_board)
{
    const struct {
        bool chess960;
        const char *fen;
        const char *text;
        bool read;
        move m;
    } cases[] = {
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true, {60, 63, 0, 0}},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true, {60, 56, 0, 0}},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", true, {4, 7, 0, 0}},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", false, {}},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", false, {}},
        // Without the right, or with the rook gone, the text still names castling, which is then not generated.
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", true, {60, 63, 0, 0}},
        {false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1c1", true, {60, 56, 0, 0}},
        // Other pieces' moves, and the king's one step, as written.
        {false, "3k4/8/8/8/8/8/8/K3R2R w - - 0 1", "e1g1", true, {60, 62, 0, 0}},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", true, {60, 61, 0, 0}},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", true, {63, 7, 0, 0}},
        {false, "4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", true, {12, 4, KNIGHT, 0}},
        {false, "4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", true, {12, 4, QUEEN, 0}},
        {false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1g", false, {}},
        {false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "i1g1", false, {}},
        // Chess960 writes castling as the move itself.
        {true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", true, {60, 63, 0, 0}},
        {true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true, {60, 62, 0, 0}},
        {true, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1b1", true, {60, 57, 0, 0}},
    };
    for (const auto &c : cases) {
        pos.chess960 = c.chess960;
        set_fen(c.fen);
        move read{};
        ASSERT_EQ(read_move_text(c.text, &read), c.read) << c.fen << " " << c.text;
        if (!c.read)
            continue;
        EXPECT_EQ(read.from, c.m.from) << c.fen << " " << c.text;
        EXPECT_EQ(read.to, c.m.to) << c.fen << " " << c.text;
        EXPECT_EQ(read.promote, c.m.promote) << c.fen << " " << c.text;
    }
}

// A line is written move by move on the positions it passes through, and
// the board is left as it was; past a move that is not legal where it
// stands the squares are written as they are.
TEST(board_notation, lines_are_written_on_their_positions)
{
    set_fen("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const uint64_t key = pos.position_key;
    const int at = pos.hply;
    const move line[] = {{60, 63, 0, 0}, {4, 0, 0, 0}, {9, 1, KNIGHT, 0}, {2, 1, 0, 0}};
    EXPECT_STREQ(format_line(line, 4), " e1g1 e8c8 b7b8n c8b8");
    EXPECT_EQ(pos.position_key, key);
    EXPECT_EQ(pos.hply, at);
    EXPECT_EQ(pos.board[SQ_E1], KING);
    EXPECT_STREQ(format_line(line, 0), "");
    // The bishop on e2 is pinned: its move is refused, and the castling behind it is not played.
    set_fen("4k3/4r3/8/8/8/8/4B3/4K2R w K - 0 1");
    const uint64_t pinned = pos.position_key;
    const move wrong[] = {{52, 43, 0, 0}, {60, 63, 0, 0}};
    EXPECT_STREQ(format_line(wrong, 2), " e2d3 e1h1");
    EXPECT_EQ(pos.position_key, pinned);
}

TEST(board_notation, promotion_is_judged_on_the_board_at_call_time)
{
    set_fen("4k3/4P3/8/8/8/8/8/4K3 w - - 0 1");
    const move m = {12, 4, 2, 0};
    EXPECT_STREQ(format_move(m), "e7e8q");
    pos.board[12] = QUEEN;
    EXPECT_STREQ(format_move(m), "e7e8");
    pos.board[12] = -PAWN;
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
