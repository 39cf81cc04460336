// Polyglot book files: the keys of the format's published test positions,
// the book's moves matched to the legal moves (castling and promotions
// included), the weighted draw, and the files refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/makemove.h"
#include "book/polyglot.h"
#include "engine_fixture.h"

namespace {

struct key_case {
    const char *fen;
    uint64_t key;
};

// The test keys of the format's document.
const key_case document_keys[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
    {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
    {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
    {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
};

// The rows include en passant targets that no pawn can take, such as e3 after e2e4, and ones that
// a pawn can, such as f6 with a white pawn on e5, besides castling rights lost one by one or
// together.
TEST(polyglot_book, keys_of_the_formats_test_positions)
{
    for (const key_case &c : document_keys) {
        // polyglot_key takes no argument and hashes the shared board, so the position must be set
        // first.
        set_fen(c.fen);
        EXPECT_EQ(polyglot_key(), c.key) << c.fen;
    }
}

struct entry {
    uint64_t key;
    const char *move;  // from and to squares, then a promotion letter
    int weight;
};

// Counts from a1 = 0 to h8 = 63, so e1 is 4 and h1 is 7. The board's own squares run from a8 = 0,
// so the two numberings must not be mixed.
static int square_of(const char *s) { return 8 * (s[1] - '1') + (s[0] - 'a'); }

// Appends the low n bytes of v, the most significant first, whatever the byte order of the
// machine: 263 in two bytes becomes 01 07.
static void put(std::string &bytes, uint64_t v, int n)
{
    for (int i = n - 1; i >= 0; i--)
        bytes.push_back(static_cast<char>(v >> (8 * i) & 0xff));
}

// Writes a book of the entries (in the order given) into the test's
// scratch folder; returns its path.
static std::string write_book(const char *name, const std::vector<entry> &entries)
{
    std::string bytes;
    for (const entry &e : entries) {
        const char *promotions = " nbrq";
        int promoted = 0;
        // The index in the string is the promotion code: n is 1, b 2, r 3, q 4. A four-character
        // move has its terminating zero here, which matches no letter and leaves 0.
        for (int p = 1; p <= 4; p++)
            if (e.move[4] == promotions[p])
                promoted = p;
        put(bytes, e.key, 8);
        // Target in the low six bits, origin in the next six, promotion above them. e1h1 gives 7 |
        // 4 << 6 = 263; a7b8n gives 57 | 48 << 6 | 1 << 12 = 7225.
        put(bytes, static_cast<uint64_t>(square_of(e.move + 2) | square_of(e.move) << 6 | promoted << 12), 2);
        put(bytes, static_cast<uint64_t>(e.weight), 2);
        // Four zero bytes bring the entry to its full 16.
        put(bytes, 0, 4);
    }
    const std::string path = testing::TempDir() + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// The book's moves for the position, as the board plays them, with weights.
static std::map<std::string, int> book_moves_here()
{
    move moves[BOOK_FILE_MOVES_MAX];
    int weights[BOOK_FILE_MOVES_MAX];
    const int n = book_file_moves(moves, weights);
    // Keyed by text, so the comparisons don't depend on the order in which the book returns its
    // moves. Two entries with the same text would leave only the later weight.
    std::map<std::string, int> found;
    for (int i = 0; i < n; i++)
        found[move_text(moves[i])] = weights[i];
    return found;
}

TEST(polyglot_book, castling_and_promotions_become_the_boards_own_moves)
{
    const char *castling_fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char *promotion_fen = "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1";
    set_fen(castling_fen);
    const uint64_t castling_key = polyglot_key();
    set_fen(promotion_fen);
    const uint64_t promotion_key = polyglot_key();
    std::vector<entry> entries = {{castling_key, "e1h1", 5}, {castling_key, "e1a1", 3}, {castling_key, "a1a8", 2},
                                  {promotion_key, "a7b8n", 7}, {promotion_key, "a7a8q", 1}};
    // The loader refuses entries not sorted by key, and which of the two keys is smaller isn't
    // known here. The stable sort keeps the order within each position.
    std::stable_sort(entries.begin(), entries.end(), [](const entry &a, const entry &b) { return a.key < b.key; });
    const std::string path = write_book("castling.bin", entries);
    ASSERT_EQ(load_book_file(path.c_str()), nullptr);

    set_fen(castling_fen);
    const std::map<std::string, int> castling = book_moves_here();
    ASSERT_EQ(castling.size(), 3u);
    EXPECT_EQ(castling.at("a1a8"), 2);
    // Whatever the board's castling move is, playing it castles.
    for (const auto &[text, weight] : castling) {
        if (text == "a1a8")
            continue;
        // The move played in the previous round changed the board, so each round starts again from
        // the position.
        set_fen(castling_fen);
        ASSERT_TRUE(play_moves(text)) << text;
        // The weight tells the sides apart without relying on how the move is written: e1h1 was
        // stored with 5, e1a1 with 3.
        const bool short_side = weight == 5;
        EXPECT_EQ(pos.board[short_side ? SQ_G1 : SQ_C1], KING) << text;
        EXPECT_EQ(pos.board[short_side ? SQ_F1 : SQ_D1], ROOK) << text;
    }
    set_fen(promotion_fen);
    EXPECT_EQ(book_moves_here(), (std::map<std::string, int>{{"a7b8n", 7}, {"a7a8q", 1}}));
    load_book_file("");
}

TEST(polyglot_book, the_draw_follows_the_weights_and_best_takes_the_heaviest)
{
    const int weights[] = {1, 0, 6, 3};
    // A fixed seed gives the same draws on every run.
    std::mt19937_64 source(20261219);
    int counts[4] = {0, 0, 0, 0};
    const int draws = 10000;
    for (int i = 0; i < draws; i++)
        counts[pick_book_index(weights, 4, false, source())]++;
    EXPECT_EQ(counts[1], 0);
    // The weights add up to 10, so the expected shares are 0.1, 0.6 and 0.3. At 10000 draws the
    // standard deviation is below 0.005, well inside the tolerance.
    for (int i : {0, 2, 3})
        EXPECT_NEAR(counts[i] / double(draws), weights[i] / 10.0, 0.02) << i;
    // With the best move asked for, the random number has no say: index 2 holds the heaviest
    // weight, 6.
    EXPECT_EQ(pick_book_index(weights, 4, true, 0), 2);
    const int none[] = {0, 0};
    // Weights that add up to zero leave nothing to draw, and neither does a count of zero: both
    // give -1.
    EXPECT_EQ(pick_book_index(none, 2, false, 5), -1);
    EXPECT_EQ(pick_book_index(none, 0, true, 5), -1);
}

// A header of key-0 entries whose other 8 bytes carry text, as xboard's
// book editor writes it, then the entries.
static std::string write_book_with_header(const char *name, const std::string &header, const entry &e)
{
    // Each call overwrites body.bin, so its single entry is read back below before another call
    // can replace it.
    const std::string body_path = write_book("body.bin", {e});
    std::string bytes;
    for (size_t at = 0; at < header.size(); at += 8) {
        // Zero is the smallest key, so the header entries in front keep the file sorted.
        put(bytes, 0, 8);
        std::string chunk = header.substr(at, 8);
        // Pads the last piece to eight bytes: the 18 characters of the "normal" header make three
        // entries, the third with two characters and six zeros.
        chunk.resize(8, '\0');
        bytes += chunk;
    }
    std::FILE *in = std::fopen(body_path.c_str(), "rb");
    char body[16];
    EXPECT_EQ(std::fread(body, 1, 16, in), 16u);
    std::fclose(in);
    bytes.append(body, 16);
    const std::string path = testing::TempDir() + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

TEST(polyglot_book, a_chess960_game_plays_only_from_a_chess960_book)
{
    const char *fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    set_fen(fen);
    const entry e4 = {polyglot_key(), "e2e4", 1};
    const struct {
        std::string path;
        bool chess960_book;
    } cases[] = {
        {write_book("standard.bin", {e4}), false},
        {write_book_with_header("normal.bin", "@PG@\n1.0\n1\nnormal\n", e4), false},
        {write_book_with_header("frc.bin", "@PG@\n1.0\n2\nnormal\nfischerandom\n", e4), true},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(load_book_file(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(book_file_is_chess960(), c.chess960_book) << c.path;
        for (const bool in_chess960 : {false, true}) {
            set_fen(fen);
            pos.chess960 = in_chess960;
            move m;
            // Only one of the four combinations is refused, a Chess960 game with a standard book;
            // a standard game plays from either kind.
            EXPECT_EQ(book_file_move(&m), !in_chess960 || c.chess960_book) << c.path << " " << in_chess960;
        }
        // The flag lives in the shared position and would otherwise carry over into later tests.
        pos.chess960 = false;
    }
    load_book_file("");
}

TEST(polyglot_book, damaged_or_missing_files_are_refused_and_none_is_held)
{
    const std::string good = write_book("good.bin", {{1, "e2e4", 1}});
    const std::string unsorted = write_book("unsorted.bin", {{2, "e2e4", 1}, {1, "d2d4", 1}});
    // Seventeen bytes, one more than a whole entry.
    const std::string odd = testing::TempDir() + "odd.bin";
    std::FILE *f = std::fopen(odd.c_str(), "wb");
    std::fwrite("0123456789abcdefX", 1, 17, f);
    std::fclose(f);
    // No entries make a file of zero bytes, which is why the size has to be a positive multiple.
    const std::string empty = write_book("empty.bin", {});
    const struct {
        std::string path;
        const char *why;
    } cases[] = {
        {testing::TempDir() + "absent.bin", "cannot be opened: No such file or directory"},
        {odd, "is not a Polyglot book: its size is not a positive multiple of 16 bytes"},
        {empty, "is not a Polyglot book: its size is not a positive multiple of 16 bytes"},
        {unsorted, "is not a Polyglot book: its entries are not sorted by key"},
    };
    for (const auto &c : cases) {
        // A good book is loaded before each bad one, so the last check shows that a failed load
        // also drops the book held until then.
        ASSERT_EQ(load_book_file(good.c_str()), nullptr);
        ASSERT_TRUE(book_file_loaded());
        const char *why = load_book_file(c.path.c_str());
        // Stops the test here on a null result, since building a std::string from a null pointer
        // is undefined.
        ASSERT_NE(why, nullptr) << c.path;
        EXPECT_EQ(std::string(why), c.path + " " + c.why);
        EXPECT_FALSE(book_file_loaded()) << c.path;
    }
}

}  // namespace
