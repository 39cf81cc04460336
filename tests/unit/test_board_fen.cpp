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
#include "playout.h"
#include "frontend/session.h"
#include "xboard/control.h"
#include "search/searchline.h"
#include "search/ttable.h"

namespace {

// Runs a raw line, as the command loop would hand it over, and returns
// what it printed.
std::string setboard(const std::string &line)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    testing::internal::CaptureStdout();
    xboard_setboard(buf.data());
    return testing::internal::GetCapturedStdout();
}

std::vector<int> board_squares() { return std::vector<int>(pos.board, pos.board + 64); }

// Entries that are not empty (an empty one holds key 0 and no move).
int stored_entries()
{
    int n = 0;
    tt_fields f;
    for (int i = 0; i < tt_size; i++)
        n += !tt_read(i, 0, &f) || f.from != -1;
    return n;
}

// Everything of the game that a refused set-up must leave as it was.
struct game_state {
    std::vector<int> squares;
    int side, rights, ep, halfmoves, white_king, black_king, moves_made, engine, stored;
    bool white_castled, black_castled, book;
    uint64_t key;
    int counters[4];

    bool operator==(const game_state &o) const
    {
        return squares == o.squares && side == o.side && rights == o.rights && ep == o.ep &&
               halfmoves == o.halfmoves && white_king == o.white_king && black_king == o.black_king &&
               moves_made == o.moves_made && engine == o.engine && stored == o.stored &&
               white_castled == o.white_castled && black_castled == o.black_castled &&
               book == o.book && key == o.key && std::memcmp(counters, o.counters, sizeof(counters)) == 0;
    }
};

game_state game_now()
{
    return {board_squares(), pos.side_to_move, pos.castling_rights, pos.ep_square, pos.fifty, pos.king_square[side_index(WHITE)],
            pos.king_square[side_index(BLACK)], pos.hply, engine_side, stored_entries(), pos.white_has_castled,
            pos.black_has_castled, use_book, pos.position_key,
            {pos.material.pieces[0], pos.material.pieces[1], pos.material.pawns[0], pos.material.pawns[1]}};
}

// A game under way, unlike any set-up: moves played from the start, the
// book on, a table entry stored.
void start_a_game()
{
    book_enabled = true;
    new_game();
    ASSERT_TRUE(play_moves("e2e4 c7c5 g1f3"));
    tt_clear();
    sl.stop_search = false;
    tt_store(50, 123, TT_BOUND_EXACT, {12, 28, 0, 0});
    ASSERT_EQ(stored_entries(), 1);
}

// The set-up position is consistent, whatever the line looked like.
void expect_consistent(const std::string &what)
{
    EXPECT_EQ(pos.position_key, full_key()) << what;
    EXPECT_TRUE(pos.side_to_move == WHITE || pos.side_to_move == BLACK) << what;
    EXPECT_EQ(pos.castling_rights & ~15, 0) << what;
    EXPECT_TRUE(pos.ep_square == -1 || (pos.ep_square >= 16 && pos.ep_square < 24) ||
                (pos.ep_square >= 40 && pos.ep_square < 48))
        << what;
    for (int sq = 0; sq < 64; sq++)
        EXPECT_TRUE(pos.board[sq] >= -6 && pos.board[sq] <= 6) << what << " square " << sq;
    const int piece[2] = {pos.material.pieces[0], pos.material.pieces[1]};
    const int pawn[2] = {pos.material.pawns[0], pos.material.pawns[1]};
    update_material();
    EXPECT_EQ(piece[0], pos.material.pieces[0]) << what;
    EXPECT_EQ(piece[1], pos.material.pieces[1]) << what;
    EXPECT_EQ(pawn[0], pos.material.pawns[0]) << what;
    EXPECT_EQ(pawn[1], pos.material.pawns[1]) << what;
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
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(pos.castling_rights, 15);
    EXPECT_FALSE(pos.white_has_castled);
    EXPECT_FALSE(pos.black_has_castled);
    EXPECT_EQ(pos.ep_square, 44);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.hply, 0);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.king_square[side_index(WHITE)], 60);
    EXPECT_EQ(pos.king_square[side_index(BLACK)], 4);
    const uint64_t key = pos.position_key;
    const std::vector<int> placed = board_squares();
    EXPECT_EQ(key, full_key());

    set_start_position();
    ASSERT_TRUE(play_moves("e2e4"));
    EXPECT_EQ(board_squares(), placed);
    EXPECT_EQ(pos.position_key, key);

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
        EXPECT_EQ(pos.castling_rights, c.rights) << c.field;
        EXPECT_EQ(pos.white_has_castled, c.white_castled) << c.field;
        EXPECT_EQ(pos.black_has_castled, c.black_castled) << c.field;
        EXPECT_EQ(pos.position_key, full_key()) << c.field;
    }
}

// Shredder-FEN names the rights by the rook's file. In standard chess the
// a- and h-file rooks of a king on e1 or e8 read as KQkq; any other file
// letter names no right and is dropped, and the set-up says which. Chess960
// reads the letters by its own rules, with nothing to say.
TEST_F(board_fen, castling_rights_by_file)
{
    const struct {
        bool chess960;
        const char *fen;
        int rights;
        const char *dropped;
        size_t root_moves;
    } cases[] = {
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 15, "", 26},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, "", 26},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w AhHa - 0 1", 15, "", 26},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w Ha - 0 1", 9, "", 25},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R b Ah - 0 1", 6, "", 25},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w KQha - 0 1", 15, "", 26},
        // a rook beside the king's start, not in the corner
        {false, "1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1", 5, "Bb", 25},
        // the corner empty
        {false, "r3k3/8/8/8/8/8/8/4K2R w HAha - 0 1", 9, "Ah", 15},
        // a king off its start square: neither letters nor KQkq hold
        {false, "r3k2r/8/8/8/8/8/8/R2K3R w HAha - 0 1", 12, "HA", 24},
        {false, "r3k2r/8/8/8/8/8/8/R2K3R w KQha - 0 1", 12, "", 24},
        // KQkq without a rook stays as it was: harmless
        {false, "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 15, "", 5},
        {false, "r3k2r/8/8/8/8/8/8/R3K2R w Hxyz - 0 1", 1, "", 25},
        {true, "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 15, "", 26},
        {true, "r3k3/8/8/8/8/8/8/4K2R w HAha - 0 1", 9, "", 15},
        {true, "1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1", 15, "", 26},
    };
    for (const auto &c : cases) {
        pos.chess960 = c.chess960;
        set_fen(c.fen);
        EXPECT_EQ(pos.castling_rights, c.rights) << c.fen;
        EXPECT_STREQ(dropped_castling_letters(), c.dropped) << c.fen;
        EXPECT_EQ(legal_moves().size(), c.root_moves) << c.fen;
        EXPECT_EQ(pos.position_key, full_key()) << c.fen;
    }
    pos.chess960 = false;
    // a refused text leaves nothing dropped
    set_fen("1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1");
    EXPECT_NE(set_position_from_fen("1r2k2r/8/8/8/8/8/8/1R5R w HBhb - 0 1"), nullptr);
    EXPECT_STREQ(dropped_castling_letters(), "");
}

// Kept, the rights of a king off its square would let it castle once it
// had stepped back there.
TEST_F(board_fen, rights_of_a_king_off_its_start_square_are_dropped)
{
    set_fen("4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1");
    EXPECT_EQ(pos.castling_rights, 0);
    EXPECT_TRUE(pos.white_has_castled);
    ASSERT_TRUE(play_moves("d1e1 e8d8"));
    EXPECT_FALSE(play_moves("e1g1"));
    EXPECT_FALSE(play_moves("e1c1"));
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
        EXPECT_EQ(pos.ep_square, c.ep) << c.why << ": " << c.fen;
        EXPECT_EQ(pos.position_key, full_key()) << c.why;
    }
}

// A nonsense en-passant square must not let a later capture there take
// a piece that is not a pawn.
TEST_F(board_fen, bogus_en_passant_cannot_remove_a_piece)
{
    set_fen("4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(pos.ep_square, -1);
    ASSERT_FALSE(play_moves("e5d6"));
    EXPECT_EQ(pos.board[27], -KNIGHT);
    EXPECT_EQ(pos.material.minors[1], 1);
}

TEST_F(board_fen, placement_characters)
{
    set_fen("4k3/8/8/8/8/8/8/QRBNPKqr w - - 0 1");
    const int rank1[8] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN, KING, -QUEEN, -ROOK};
    for (int f = 0; f < 8; f++)
        EXPECT_EQ(pos.board[56 + f], rank1[f]) << f;
    EXPECT_EQ(pos.king_square[side_index(WHITE)], 61);
    set_fen("bnpk4/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pos.board[0], -BISHOP);
    EXPECT_EQ(pos.board[1], -KNIGHT);
    EXPECT_EQ(pos.board[2], -PAWN);
    EXPECT_EQ(pos.board[3], -KING);
    EXPECT_EQ(pos.king_square[side_index(BLACK)], 3);
    // Digits next to each other add up.
    set_fen("4k3/8/8/8/323/8/8/4K3 w - - 0 1");
    for (int sq = 32; sq < 40; sq++)
        EXPECT_EQ(pos.board[sq], 0) << sq;
    EXPECT_EQ(pos.board[60], KING);
}

// What no game can reach, or the search cannot play, is refused with the
// reason, and the game goes on as it was: position, history, book, engine
// side and table. The console prints the reason; xboard is told to show
// the user that the position is illegal, with the text refused (or the
// reason, when there is no text).
TEST_F(board_fen, unplayable_texts_are_refused_and_change_nothing)
{
    const struct {
        const char *fen;
        const char *why;
    } cases[] = {
        {"", "no position given"},
        {"   ", "no position given"},
        {"xyz", "'x' is neither a piece letter nor a digit 1-8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "7 ranks, not 8"},
        {"4k3/8 w - - 0 1", "2 ranks, not 8"},
        {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", "more than 8 ranks"},
        {"4k3/8/8/8/8/8/8/4K3/PPPPPPPP/pppppppp w - - 0 1", "more than 8 ranks"},
        {"4k3/8/8/9/8/8/8/4K3 w - - 0 1", "'9' is neither a piece letter nor a digit 1-8"},
        {"4k3/8/8/8/0P6/8/8/4K3 w - - 0 1", "'0' is neither a piece letter nor a digit 1-8"},
        {"4k3/8/8/8/XP6/8/8/4K3 w - - 0 1", "'X' is neither a piece letter nor a digit 1-8"},
        {"4k3/8/8/8/P?x?b3/8/8/4K3 w - - 0 1", "'?' is neither a piece letter nor a digit 1-8"},
        {"4k3/8/8/8/4\x01P2/8/8/4K3 w - - 0 1", "character 1 is neither a piece letter nor a digit 1-8"},
        {"4k3/8/8/8/7/8/8/4K3 w - - 0 1", "rank 4 has 7 squares, not 8"},
        {"4k3/8/8/8/4P4/8/8/4K3 w - - 0 1", "rank 4 has more than 8 squares"},
        {"4k3//8/8/8//4P3/8/8/4K3 w - - 0 1", "rank 7 has 0 squares, not 8"},
        {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", "rank 1 has 7 squares, not 8"},
        {"4k38884P3884K3 w - - 0 1", "rank 8 has more than 8 squares"},
        {"4k3/8/8/8/8/8/8/4K3", "no side to move (w or b)"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move is neither w nor b"},
        {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", "the side to move is neither w nor b"},
        {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "the side to move is neither w nor b"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "White has no king"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has no king"},
        {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "White has 2 kings"},
        {"k6k/8/8/8/8/8/8/K6K w - - 0 1", "White has 2 kings"},
        {"QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/k3K3 b - - 0 1", "White has 17 pieces and pawns, more than 16"},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "Black is in check with White to move"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "White is in check with Black to move"},
        {"8/8/8/3kK3/8/8/8/8 b - - 0 1", "White is in check with Black to move"},
    };
    for (int mode : {PROTOCOL_CONSOLE, PROTOCOL_WINBOARD}) {
        protocol_mode = mode;
        for (const auto &c : cases) {
            start_a_game();
            const game_state before = game_now();
            const std::string reply = setboard(std::string("setboard ") + c.fen);
            const bool blank = std::string(c.fen).find_first_not_of(' ') == std::string::npos;
            EXPECT_EQ(reply, mode == PROTOCOL_CONSOLE
                                 ? std::string("Illegal position: ") + c.why + "\n"
                                 : std::string("tellusererror Illegal position: ") + (blank ? c.why : c.fen) + "\n")
                << c.fen;
            EXPECT_TRUE(game_now() == before) << c.fen;
            EXPECT_TRUE(use_book) << c.fen;
            EXPECT_STREQ(set_position_from_fen(c.fen), c.why) << c.fen;
            EXPECT_TRUE(game_now() == before) << c.fen;
            // The game plays on from where it was.
            EXPECT_TRUE(play_moves("b8c6")) << c.fen;
        }
    }

    // The reference: a playable text does start a new game.
    protocol_mode = PROTOCOL_CONSOLE;
    start_a_game();
    EXPECT_EQ(setboard("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1"), "");
    EXPECT_EQ(pos.hply, 0);
    EXPECT_EQ(stored_entries(), 0);
    EXPECT_FALSE(use_book);
    EXPECT_EQ(engine_side, WHITE);
}

// xboard's refusal is one line naming the text as it came, without the
// blanks around it or a carriage return and what follows one: pychess
// tells the empty board it sends to stop its analyzer by that text.
TEST_F(board_fen, xboard_refusal_names_the_text_in_one_line)
{
    const struct {
        const char *line, *reply;
    } cases[] = {
        {"setboard 8/8/8/8/8/8/8/8 w - - 0 1", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"setboard 8/8/8/8/8/8/8/8 w - - 0 1\r", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"setboard  \t8/8/8/8/8/8/8/8 w - - 0 1 \t \r", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"setboard 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1\rusermove e2e4", "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"},
        {"setboard \r", "no position given"},
    };
    protocol_mode = PROTOCOL_WINBOARD;
    for (const auto &c : cases) {
        start_a_game();
        const game_state before = game_now();
        EXPECT_EQ(setboard(c.line), std::string("tellusererror Illegal position: ") + c.reply + "\n") << c.line;
        EXPECT_TRUE(game_now() == before) << c.line;
    }
}

// What interfaces and EPD files send is taken, and so are set-ups that
// the engine plays: pawns missing, extra queens, pawns on the back ranks,
// the side to move in check, castling letters the pieces do not bear out.
TEST_F(board_fen, playable_texts_are_taken)
{
    const struct {
        const char *fen;
        int side, rights, ep, halfmoves;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", WHITE, 15, -1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", BLACK, 15, -1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq", WHITE, 9, -1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w", WHITE, 0, -1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm e1g1; id \"castles\";", WHITE, 15, -1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - hmvc 7; fmvn 30;", WHITE, 15, -1, 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 12", WHITE, 0, 19, 12},
        {"4k3/8/8/3pP3/8/8/8/4K3\tw\t-\td6\t3\t40\r", WHITE, 0, 19, 3},
        {"  4k3/8/8/8/8/8/8/4K3   b   -   -   5  ", BLACK, 0, -1, 5},
        {"3qk3/8/8/8/8/8/8/QQQQK3 b - - 0 1", BLACK, 0, -1, 0},
        {"QQQQQQQQ/QQQQQQQ1/8/8/8/8/8/k3K3 b - - 0 1", BLACK, 0, -1, 0},
        {"rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w KQkq - 0 1", WHITE, 15, -1, 0},
        {"P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1", WHITE, 0, -1, 0},
        {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", WHITE, 0, -1, 0},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", WHITE, 15, -1, 0},
        {"1k6/8/8/8/8/8/8/R2K3R w KQkq - 0 1", WHITE, 0, -1, 0},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", WHITE, 12, -1, 0},
        {"r2k3r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, 3, -1, 0},
    };
    for (const auto &c : cases) {
        start_a_game();
        EXPECT_EQ(setboard(std::string("setboard ") + c.fen), "") << c.fen;
        EXPECT_EQ(pos.hply, 0) << c.fen;
        EXPECT_EQ(pos.side_to_move, c.side) << c.fen;
        EXPECT_EQ(engine_side, -c.side) << c.fen;
        EXPECT_EQ(pos.castling_rights, c.rights) << c.fen;
        EXPECT_EQ(pos.white_has_castled, (c.rights & 3) == 0) << c.fen;
        EXPECT_EQ(pos.black_has_castled, (c.rights & 12) == 0) << c.fen;
        EXPECT_EQ(pos.ep_square, c.ep) << c.fen;
        EXPECT_EQ(pos.fifty, c.halfmoves) << c.fen;
        EXPECT_EQ(pos.board[pos.king_square[side_index(WHITE)]], KING) << c.fen;
        EXPECT_EQ(pos.board[pos.king_square[side_index(BLACK)]], -KING) << c.fen;
        expect_consistent(c.fen);
    }
}

TEST_F(board_fen, missing_fields_read_as_empty)
{
    // An EPD-style line of four fields.
    setboard("setboard r3k2r/8/8/8/8/8/8/R3K2R w Kq -");
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.castling_rights, 9);
    EXPECT_EQ(pos.ep_square, -1);
    EXPECT_EQ(pos.fifty, 0);
    expect_consistent("four fields");

    setboard("setboard r3k2r/8/8/8/8/8/8/R3K2R w");
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.castling_rights, 0);
    EXPECT_TRUE(pos.white_has_castled);
    EXPECT_TRUE(pos.black_has_castled);
    EXPECT_EQ(pos.ep_square, -1);
    EXPECT_EQ(pos.fifty, 0);
    expect_consistent("two fields");

    // Without the side to move, or without anything, there is no position.
    const game_state before = game_now();
    EXPECT_EQ(setboard("setboard r3k2r/8/8/8/8/8/8/R3K2R"), "Illegal position: no side to move (w or b)\n");
    EXPECT_EQ(setboard("setboard"), "Illegal position: no position given\n");
    EXPECT_TRUE(game_now() == before);

    setboard("setboard     4k3/8/8/8/8/8/8/4K3     w    -   -   5  ");
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.fifty, 5);
    EXPECT_EQ(pos.board[60], KING);
    EXPECT_EQ(pos.board[59], 0);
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
        EXPECT_EQ(pos.fifty, c.fifty) << c.field;
    }
}

// Lines out of all proportion: the set-up must stay inside its buffers and
// leave a consistent position (the sanitizer builds catch any overrun).
TEST_F(board_fen, oversized_input_stays_in_bounds)
{
    const std::string long_field(5000, 'K');
    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w " + long_field + " - 0 1");
    EXPECT_EQ(pos.castling_rights, 1);
    expect_consistent("long castling field");

    // Placements past 64 squares are refused where they pass the eighth
    // square of a rank or start a ninth rank, and leave the position.
    const game_state before = game_now();
    EXPECT_EQ(setboard("setboard " + std::string(3000, 'Q') + " w - - 0 1"),
              "Illegal position: rank 8 has more than 8 squares\n");
    EXPECT_EQ(setboard("setboard " + std::string(2000, '8') + "/k w - - 0 1"),
              "Illegal position: rank 8 has more than 8 squares\n");
    EXPECT_EQ(setboard("setboard " + std::string(3000, '/') + " w - - 0 1"),
              "Illegal position: rank 8 has 0 squares, not 8\n");
    EXPECT_EQ(setboard("setboard 4k3/8/8/8/8/8/8/4K3/PPPPPPPP/pppppppp w - - 0 1"),
              "Illegal position: more than 8 ranks\n");
    EXPECT_EQ(setboard("setboard 4k3/8/8/8/8/8/8/4K3" + std::string(3000, '1') + " w - - 0 1"),
              "Illegal position: rank 1 has more than 8 squares\n");
    EXPECT_TRUE(game_now() == before);
    expect_consistent("placements of more than 64 squares");

    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra fields beyond the seventh " +
             std::string(4000, 'z') + " and more");
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.fifty, 0);
    expect_consistent("more than seven fields");

    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - " + std::string(500, 'e') + " 0 1");
    EXPECT_EQ(pos.ep_square, -1);
    expect_consistent("long en-passant field");

    for (const char *clock : {"99999999999999999999999", "2147483647", "2147483648", "-2147483649",
                              "-99999999999999999999"}) {
        setboard(std::string("setboard 4k3/8/8/8/8/8/8/4K1N1 w - - ") + clock + " 1");
        const int at_setup = pos.fifty;
        EXPECT_EQ(at_setup > 0, clock[0] != '-') << clock;
        // The clock still counts up without overflowing.
        ASSERT_TRUE(play_moves("g1f3 e8d8 f3g1 d8e8")) << clock;
        EXPECT_EQ(pos.fifty, at_setup + 4) << clock;
        expect_consistent(clock);
    }

    setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - - " + std::string(3000, '9') + " 1");
    EXPECT_GT(pos.fifty, 0);
    expect_consistent("clock of 3000 digits");
}

TEST_F(board_fen, setup_turns_the_book_off_and_empties_the_table)
{
    book_enabled = true;
    set_start_position();
    ASSERT_TRUE(use_book);
    ASSERT_TRUE(play_moves("e2e4"));
    tt_clear();
    sl.stop_search = false;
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
    EXPECT_EQ(pos.hply, 0);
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
    EXPECT_EQ(pos.board[27], 0);
    EXPECT_EQ(pos.material.pawns[1], 0);
    ASSERT_TRUE(play_moves("e8c8"));
    EXPECT_EQ(pos.castling_rights, 1);
    ASSERT_TRUE(play_moves("e1g1"));
    EXPECT_EQ(pos.castling_rights, 0);
    EXPECT_FALSE(play_moves("e1c1"));
    expect_consistent("after play");
}

}  // namespace
