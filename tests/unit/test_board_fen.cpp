// Position set-up from FEN lines, well-formed and not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/material.h"
#include "book/book.h"
#include "engine_fixture.h"
#include "frontend/session.h"
#include "xboard/control.h"
#include "search/searchline.h"
#include "search/ttable.h"

namespace {

// Runs a raw line, as the command loop would hand it over.
void setboard(const std::string &line)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    xboard_setboard(buf.data());
}

std::vector<int> board_squares() { return std::vector<int>(board, board + 64); }

std::vector<int> board_of(const char *fen)
{
    set_fen(fen);
    return board_squares();
}

// The set-up position is consistent, whatever the line looked like.
void expect_consistent(const std::string &what)
{
    EXPECT_EQ(position_key, full_key()) << what;
    EXPECT_TRUE(side_to_move == WHITE || side_to_move == BLACK) << what;
    EXPECT_EQ(castling_rights & ~15, 0) << what;
    EXPECT_TRUE(ep_square == -1 || (ep_square >= 16 && ep_square < 24) ||
                (ep_square >= 40 && ep_square < 48))
        << what;
    for (int sq = 0; sq < 64; sq++)
        EXPECT_TRUE(board[sq] >= -6 && board[sq] <= 6) << what << " square " << sq;
    const int piece[2] = {material.pieces[0], material.pieces[1]};
    const int pawn[2] = {material.pawns[0], material.pawns[1]};
    update_material();
    EXPECT_EQ(piece[0], material.pieces[0]) << what;
    EXPECT_EQ(piece[1], material.pieces[1]) << what;
    EXPECT_EQ(pawn[0], material.pawns[0]) << what;
    EXPECT_EQ(pawn[1], material.pawns[1]) << what;
}

class board_fen : public testing::Test {
protected:
    void SetUp() override
    {
        saved_option = book_enabled;
        saved_use = use_book;
    }
    void TearDown() override
    {
        book_enabled = saved_option;
        set_start_position();
        use_book = saved_use;
    }
    bool saved_option = false;
    bool saved_use = false;
};

TEST_F(board_fen, position_after_double_step)
{
    set_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(castling_rights, 15);
    EXPECT_FALSE(white_has_castled);
    EXPECT_FALSE(black_has_castled);
    EXPECT_EQ(ep_square, 44);
    EXPECT_EQ(fifty, 0);
    EXPECT_EQ(hply, 0);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(king_square[side_index(WHITE)], 60);
    EXPECT_EQ(king_square[side_index(BLACK)], 4);
    const uint64_t key = position_key;
    const std::vector<int> placed = board_squares();
    EXPECT_EQ(key, full_key());

    set_start_position();
    ASSERT_TRUE(play_moves("e2e4"));
    EXPECT_EQ(board_squares(), placed);
    EXPECT_EQ(position_key, key);

    set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(board_squares(), std::vector<int>(start_position, start_position + 64));
}

TEST_F(board_fen, castling_field)
{
    const struct {
        const char *field;
        int rights;
        bool white_castled, black_castled;
    } cases[] = {
        {"-", 0, true, true},      {"Kq", 9, false, false},  {"KQ", 3, false, true},
        {"kq", 12, true, false},   {"KQkq", 15, false, false}, {"qkQK", 15, false, false},
        {"Q", 2, false, true},     {"k", 4, true, false},    {"xyz", 0, true, true},
        {"K-q", 9, false, false},  {"KKKK", 1, false, true},
    };
    for (const auto &c : cases) {
        set_fen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1");
        EXPECT_EQ(castling_rights, c.rights) << c.field;
        EXPECT_EQ(white_has_castled, c.white_castled) << c.field;
        EXPECT_EQ(black_has_castled, c.black_castled) << c.field;
        EXPECT_EQ(position_key, full_key()) << c.field;
    }
}

TEST_F(board_fen, en_passant_field_is_kept_only_where_a_double_step_left_it)
{
    const struct {
        const char *fen;
        int ep;
        const char *why;
    } cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 19, "black pawn on d5, white to move"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 43, "white pawn on d4, black to move"},
        {"4k3/8/8/p7/8/8/8/4K3 w - a6 0 1", 16, "a-file"},
        {"4k3/8/8/8/7P/8/8/4K3 b - h3 0 1", 47, "h-file"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", -1, "dash"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - x 0 1", -1, "x"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - D6 0 1", -1, "upper-case file"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - i6 0 1", -1, "file beyond h"},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", -1, "rank 6 with black to move"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 w - d3 0 1", -1, "rank 3 with white to move"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", -1, "no pawn on d5"},
        {"4k3/8/8/3P4/8/8/8/4K3 w - d6 0 1", -1, "own pawn on d5"},
        {"4k3/8/8/3n4/8/8/8/4K3 w - d6 0 1", -1, "knight on d5"},
        {"4k3/8/3n4/3p4/8/8/8/4K3 w - d6 0 1", -1, "d6 occupied"},
        {"4k3/8/8/8/4p3/8/8/4K3 b - d3 0 1", -1, "no pawn on d4"},
        {"4k3/8/8/8/3p4/8/8/4K3 b - d3 0 1", -1, "black pawn on d4"},
        {"4k3/8/8/8/3P4/3N4/8/4K3 b - d3 0 1", -1, "d3 occupied"},
        {"4k3/8/8/8/3p4/8/8/4K3 w - d4 0 1", -1, "rank 4"},
        {"4k3/8/8/8/3P4/8/8/4K3 b - d5 0 1", -1, "rank 5 with black to move"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - d 0 1", 19, "rank digit missing reads as rank 6"},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(ep_square, c.ep) << c.why << ": " << c.fen;
        EXPECT_EQ(position_key, full_key()) << c.why;
    }
}

// A nonsense en-passant square must not let a later capture there take
// a piece that is not a pawn.
TEST_F(board_fen, bogus_en_passant_cannot_remove_a_piece)
{
    set_fen("4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(ep_square, -1);
    ASSERT_FALSE(play_moves("e5d6"));
    EXPECT_EQ(board[27], -KNIGHT);
    EXPECT_EQ(material.minors[1], 1);
}

TEST_F(board_fen, placement_characters)
{
    // X and the digits 0 and 9 each stand for one empty square.
    EXPECT_EQ(board_of("4k3/8/8/8/XP6/8/8/4K3 w - - 0 1"), board_of("4k3/8/8/8/1P6/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(board_of("4k3/8/8/8/0P6/8/8/4K3 w - - 0 1"), board_of("4k3/8/8/8/1P6/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(board_of("4k3/8/8/8/9P6/8/8/4K3 w - - 0 1"), board_of("4k3/8/8/8/1P6/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(board_of("4k3/8/8/8/P?x?b3/8/8/4K3 w - - 0 1"), board_of("4k3/8/8/8/P3b3/8/8/4K3 w - - 0 1"));
    // Slashes are not counted and row lengths are not checked.
    EXPECT_EQ(board_of("4k38884P3884K3 w - - 0 1"), board_of("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(board_of("4k3//8/8/8//4P3/8/8/4K3 w - - 0 1"), board_of("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"));

    set_fen("4k3/8/8/8/8/8/8/QRBNPKqr w - - 0 1");
    const int rank1[8] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN, KING, -QUEEN, -ROOK};
    for (int f = 0; f < 8; f++)
        EXPECT_EQ(board[56 + f], rank1[f]) << f;
    EXPECT_EQ(king_square[side_index(WHITE)], 61);
    set_fen("bnpk4/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(board[0], -BISHOP);
    EXPECT_EQ(board[1], -KNIGHT);
    EXPECT_EQ(board[2], -PAWN);
    EXPECT_EQ(board[3], -KING);
    EXPECT_EQ(king_square[side_index(BLACK)], 3);
}

TEST_F(board_fen, short_placement_keeps_the_rest_of_the_start_position)
{
    set_fen("4k3/8 w - - 0 1");
    std::vector<int> expected(start_position, start_position + 64);
    for (int sq = 0; sq < 16; sq++)
        expected[sq] = sq == 4 ? -KING : 0;
    EXPECT_EQ(board_squares(), expected);
    EXPECT_EQ(material.pieces[0], 3120);
    EXPECT_EQ(material.pieces[1], 0);
    EXPECT_EQ(material.pawns[0], 800);
    EXPECT_EQ(material.pawns[1], 0);
    EXPECT_EQ(pawn_rank[1][3], 7);
    EXPECT_EQ(pawn_rank[0][3], 6);
    EXPECT_EQ(king_square[side_index(WHITE)], 60);
    EXPECT_EQ(king_square[side_index(BLACK)], 4);
    expect_consistent("short placement");

    // A missing king keeps its start square in the record.
    set_fen("8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(king_square[side_index(WHITE)], 60);
    EXPECT_EQ(king_square[side_index(BLACK)], 4);
}

TEST_F(board_fen, missing_fields_read_as_empty)
{
    // An EPD-style line of four fields.
    setboard("setboard r3k2r/8/8/8/8/8/8/R3K2R w Kq -");
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(castling_rights, 9);
    EXPECT_EQ(ep_square, -1);
    EXPECT_EQ(fifty, 0);
    expect_consistent("four fields");

    setboard("setboard r3k2r/8/8/8/8/8/8/R3K2R w");
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(castling_rights, 0);
    EXPECT_TRUE(white_has_castled);
    EXPECT_TRUE(black_has_castled);
    EXPECT_EQ(ep_square, -1);
    EXPECT_EQ(fifty, 0);
    expect_consistent("two fields");

    setboard("setboard r3k2r/8/8/8/8/8/8/R3K2R");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(castling_rights, 0);
    expect_consistent("placement only");

    setboard("setboard");
    EXPECT_EQ(board_squares(), std::vector<int>(start_position, start_position + 64));
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(castling_rights, 0);
    expect_consistent("command word only");

    setboard("setboard     4k3/8/8/8/8/8/8/4K3     w    -   -   5  ");
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(fifty, 5);
    EXPECT_EQ(board[60], KING);
    EXPECT_EQ(board[59], 0);
}

TEST_F(board_fen, half_move_clock)
{
    const struct {
        const char *field;
        int fifty;
    } cases[] = {
        {"0", 0}, {"17", 17}, {"99", 99}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"-", 0}, {"007", 7},
    };
    for (const auto &c : cases) {
        set_fen(std::string("4k3/8/8/8/8/8/8/4K3 w - - ") + c.field + " 1");
        EXPECT_EQ(fifty, c.fifty) << c.field;
    }
}

// Lines out of all proportion: the set-up must stay inside its buffers and
// leave a consistent position (the sanitizer builds catch any overrun).
TEST_F(board_fen, oversized_input_stays_in_bounds)
{
    const std::string long_field(5000, 'K');
    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w " + long_field + " - 0 1");
    EXPECT_EQ(castling_rights, 1);
    expect_consistent("long castling field");

    setboard("setboard " + std::string(3000, 'Q') + " w - - 0 1");
    EXPECT_EQ(hply, 0);
    EXPECT_EQ(ply, 0);
    for (int sq = 0; sq < 64; sq++)
        EXPECT_EQ(board[sq], QUEEN) << sq;
    EXPECT_EQ(material.pieces[0], 64 * 900);
    EXPECT_EQ(material.majors[0], 128);
    expect_consistent("placement of 3000 queens");

    setboard("setboard " + std::string(2000, '8') + "/k w - - 0 1");
    for (int sq = 0; sq < 64; sq++)
        EXPECT_EQ(board[sq], 0) << sq;
    expect_consistent("placement of 16000 empty squares");

    setboard("setboard 4k3/8/8/8/8/8/8/4K3/PPPPPPPP/pppppppp w - - 0 1");
    EXPECT_EQ(board[4], -KING);
    EXPECT_EQ(board[60], KING);
    EXPECT_EQ(material.pawns[0], 0);
    EXPECT_EQ(material.pawns[1], 0);
    expect_consistent("placement of more than 64 squares");

    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra fields beyond the seventh " +
             std::string(4000, 'z') + " and more");
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(fifty, 0);
    expect_consistent("more than seven fields");

    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - " + std::string(500, 'e') + " 0 1");
    EXPECT_EQ(ep_square, -1);
    expect_consistent("long en-passant field");

    for (const char *clock : {"99999999999999999999999", "2147483647", "2147483648", "-2147483649",
                              "-99999999999999999999"}) {
        setboard(std::string("setboard 4k3/8/8/8/8/8/8/4K1N1 w - - ") + clock + " 1");
        const int at_setup = fifty;
        EXPECT_EQ(at_setup > 0, clock[0] != '-') << clock;
        // The clock still counts up without overflowing.
        ASSERT_TRUE(play_moves("g1f3 e8d8 f3g1 d8e8")) << clock;
        EXPECT_EQ(fifty, at_setup + 4) << clock;
        expect_consistent(clock);
    }

    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - - " + std::string(3000, '9') + " 1");
    EXPECT_GT(fifty, 0);
    expect_consistent("clock of 3000 digits");
}

TEST_F(board_fen, setup_turns_the_book_off_and_empties_the_table)
{
    book_enabled = true;
    set_start_position();
    ASSERT_TRUE(use_book);
    ASSERT_TRUE(play_moves("e2e4"));
    tt_clear();
    stop_search = false;
    tt_store(50, 123, TT_BOUND_EXACT, {12, 28, 0, 0});
    auto stored = [] {
        // An empty entry holds key 0 and no move.
        int n = 0;
        tt_fields f;
        for (int i = 0; i < tt_size; i++)
            n += !tt_read(i, 0, &f) || f.from != -1;
        return n;
    };
    ASSERT_EQ(stored(), 1);

    set_fen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_FALSE(use_book);
    EXPECT_EQ(hply, 0);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(stored(), 0);
}

TEST_F(board_fen, piece_letter_and_digit_converters)
{
    const char letters[] = "KQBNRPkqbnrp";
    const int codes[] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(piece_of_letter(letters[i]), codes[i]) << letters[i];
    for (char c : {'X', 'x', '1', '8', '/', ' ', '\0', 'A', 'z'})
        EXPECT_EQ(piece_of_letter(c), 0) << c;
    for (char c = '0'; c <= '9'; c++)
        EXPECT_EQ(digit_value(c), c - '0');
}

// A set-up position plays on like any other: the rights, the en-passant
// square and the counters it produced are the ones make_move works with.
TEST_F(board_fen, set_up_position_plays_on)
{
    set_fen("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 12 40");
    ASSERT_TRUE(play_moves("e5d6"));
    EXPECT_EQ(board[27], 0);
    EXPECT_EQ(material.pawns[1], 0);
    ASSERT_TRUE(play_moves("e8c8"));
    EXPECT_EQ(castling_rights, 1);
    ASSERT_TRUE(play_moves("e1g1"));
    EXPECT_EQ(castling_rights, 0);
    EXPECT_FALSE(play_moves("e1c1"));
    expect_consistent("after play");
}

}  // namespace
