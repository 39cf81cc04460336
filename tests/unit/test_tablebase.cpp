// The Gaviota endgame tables that Debian ships (package gaviotatb, the
// 3-piece tables): results read through the library, the search's exact
// scores and the root's choice. Skipped in a build without the library or
// on a machine without the tables.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "frontend/session.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/ttable.h"
#include "tablebase/gaviota.h"

static const char DEBIAN_TABLES[] = "/usr/share/gaviotatb/gtb4";

class tablebase : public testing::Test {
protected:
    void SetUp() override
    {
        if (!tables_built())
            GTEST_SKIP() << "built without libgaviotatb";
        if (access(DEBIAN_TABLES, R_OK) != 0)
            GTEST_SKIP() << DEBIAN_TABLES << " is missing (Debian package gaviotatb)";
        ASSERT_EQ(load_tables(DEBIAN_TABLES, 8), nullptr);
        show_thinking = false;
    }
    void TearDown() override { close_tables(); }
};

TEST_F(tablebase, debian_tables_hold_three_pieces)
{
    EXPECT_EQ(table_pieces, 3);
}

// Each side to move, each colour and the board's mirror images: a square
// or a piece mapped wrongly gives another result or another distance.
TEST_F(tablebase, results_and_distances_to_mate)
{
    struct result_case {
        const char *fen;
        int outcome;  // for the side to move
        int plies;    // to mate
    };
    const result_case cases[] = {
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 1, 1},     // Qb8 mates
        {"7K/8/6k1/8/8/8/8/1q6 b - - 0 1", 1, 1},     // the same, colours swapped
        {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", 1, 1},     // mirrored: Qg8 mates
        {"Q6k/8/6K1/8/8/8/8/8 b - - 0 1", -1, 0},     // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 0},     // stalemated
        {"8/8/8/8/8/1k6/1p6/1K6 w - - 0 1", 0, 0},    // stalemated by a pawn
        {"8/8/8/8/8/8/4P3/4K2k w - - 0 1", 1, 23},    // the king cannot catch the pawn
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1, 43},   // the pawn's spare step wins the opposition
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 0, 0},    // the defender to move holds
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 1, 43},   // colours swapped
        {"8/8/8/4k3/8/4K3/4P3/8 w - - 0 1", 0, 0},    // the defender has the opposition
        {"8/8/8/4k3/8/4K3/4P3/8 b - - 0 1", -1, 40},  // and loses without it
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -1, 24},  // the king in front on the sixth wins
        {"k7/P7/8/8/8/8/8/K7 w - - 0 1", 0, 0},       // a rook's pawn
        {"8/4P3/8/8/8/8/k7/7K b - - 0 1", -1, 18},    // the pawn queens
    };
    for (const result_case &c : cases) {
        set_fen(c.fen);
        ASSERT_TRUE(in_tables()) << c.fen;
        table_result r{};
        ASSERT_TRUE(probe_table(&r)) << c.fen;
        EXPECT_EQ(r.outcome, c.outcome) << c.fen;
        EXPECT_EQ(r.plies, c.plies) << c.fen;
    }
}

// Castling rights and a fourth piece keep a position out of the tables.
TEST_F(tablebase, what_the_tables_do_not_hold)
{
    const char *outside[] = {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/4PP2/4K3 w - - 0 1",
                             "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1"};
    for (const char *fen : outside) {
        set_fen(fen);
        EXPECT_FALSE(in_tables()) << fen;
    }
}

// The score of each iteration, as the thinking line would show it.
static int last_score;
static void keep_score(int, int score, int) { last_score = score; }

// With the tables the search scores the mate at the table's distance, and
// the root plays a move that keeps the quickest mate; a drawn root is held.
TEST_F(tablebase, the_search_keeps_the_result)
{
    struct root_case {
        const char *fen;
        int outcome;  // of the root for the side to move
        int plies;
    };
    const root_case cases[] = {
        {"8/4P3/8/8/8/8/k7/7K w - - 0 1", 1, 17},
        {"8/8/8/8/8/8/4P3/4K2k w - - 0 1", 1, 23},
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 0, 0},   // most of Black's moves lose
        {"8/8/8/4k3/8/4K3/4P3/8 w - - 0 1", 0, 0},
        {"8/8/8/4k3/8/4K3/4P3/8 b - - 0 1", -1, 40},
    };
    void (*saved)(int, int, int) = on_iteration;
    on_iteration = keep_score;
    for (const root_case &c : cases) {
        set_fen(c.fen);
        tt_clear();
        search_limits limits;
        limits.depth = 4;
        search(limits);
        table_result r{};
        ASSERT_TRUE(probe_after(best_move, &r)) << c.fen;
        EXPECT_EQ(r.outcome, c.outcome) << c.fen << " " << move_text(best_move);
        EXPECT_EQ(r.plies, c.plies) << c.fen << " " << move_text(best_move);
        const int exact = c.outcome == 0 ? 0 : c.outcome * (INFINITE_SCORE - c.plies);
        EXPECT_EQ(last_score, exact) << c.fen;
        EXPECT_GT(searched_tbhits(), 0) << c.fen;
    }
    on_iteration = saved;
}

// A search stopped before it completes a depth still plays a move that
// keeps the table's result: of Black's five moves, three hold the draw.
TEST_F(tablebase, a_search_cut_short_keeps_the_result)
{
    set_fen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    int legal = 0, holding = 0;
    gen_all_moves();
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        const move m = pos.move_stack[i];
        if (!make_move(m))
            continue;
        unmake_move();
        table_result r{};
        ASSERT_TRUE(probe_after(m, &r)) << move_text(m);
        legal++;
        holding += r.outcome == 0;
    }
    ASSERT_EQ(legal, 5);
    ASSERT_EQ(holding, 3);
    search_limits limits;
    limits.nodes = 1;
    search(limits);
    table_result r{};
    ASSERT_TRUE(probe_after(best_move, &r)) << move_text(best_move);
    EXPECT_EQ(r.outcome, 0) << move_text(best_move);
}

// Closed, nothing is probed: the search counts no hit.
TEST_F(tablebase, closed_tables_are_not_probed)
{
    close_tables();
    EXPECT_EQ(table_pieces, 0);
    set_fen("8/4P3/8/8/8/8/k7/7K w - - 0 1");
    search_limits limits;
    limits.depth = 4;
    search(limits);
    EXPECT_EQ(searched_tbhits(), 0);
}

// A folder without table files is refused, with its name, and no tables
// stay open.
TEST_F(tablebase, a_folder_without_tables_is_refused)
{
    const char *why = load_tables("/usr/share/doc", 8);
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("/usr/share/doc"), std::string::npos) << why;
    EXPECT_EQ(table_pieces, 0);
    why = load_tables("/nonexistent-folder", 8);
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(std::string(why), "/nonexistent-folder cannot be read");
}
