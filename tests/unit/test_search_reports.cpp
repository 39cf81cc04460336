// What the search tells the front end beside each iteration's line: the
// deepest ply reached, the root move it takes up and the score of a root
// search that failed outside its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "frontend/session.h"
#include "search/alphabeta.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/ttable.h"

namespace {

struct iteration_report {
    int depth;
    int score;
    int seldepth;
};
struct failed_report {
    int depth;
    int score;
    score_bound bound;
    std::vector<move> line;
};
struct root_move_report {
    int depth;
    move m;
    int number;
};

std::vector<iteration_report> iterations;
std::vector<failed_report> fails;
std::vector<root_move_report> root_moves;

void keep_iteration(int depth, int score, int) { iterations.push_back({depth, score, sl.seldepth}); }
void keep_fail(int depth, int score, score_bound bound, const move *line, int length, int)
{
    fails.push_back({depth, score, bound, std::vector<move>(line, line + length)});
}
void keep_root_move(move m, int number) { root_moves.push_back({sl.root_depth, m, number}); }

// Whether every move of line is legal in turn from the board's position.
bool legal_line(const std::vector<move> &line)
{
    int made = 0;
    for (const move &m : line) {
        if (!make_move(m))
            break;
        made++;
    }
    const bool legal = made == static_cast<int>(line.size());
    for (; made > 0; made--)
        unmake_move();
    return legal;
}

// Runs a fixed-depth search of fen with the recorders in place.
void search_recorded(const char *fen, int depth)
{
    iterations.clear();
    fails.clear();
    root_moves.clear();
    set_fen(fen);
    tt_clear();
    reset_ordering();
    show_thinking = false;
    void (*saved_iteration)(int, int, int) = on_iteration;
    void (*saved_root)(move, int) = on_root_move;
    void (*saved_fail)(int, int, score_bound, const move *, int, int) = on_failed_score;
    on_iteration = keep_iteration;
    on_root_move = keep_root_move;
    on_failed_score = keep_fail;
    search_limits limits;
    limits.depth = depth;
    search(limits);
    on_iteration = saved_iteration;
    on_root_move = saved_root;
    on_failed_score = saved_fail;
}

}  // namespace

// The first failure of a depth lies outside the window around the last
// depth's score: at least 50 above it failed high, at least 50 below
// failed low. Its line starts from the root with legal moves.
TEST(search_reports, failed_scores_are_bounds_on_the_right_side)
{
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    };
    int lower = 0, upper = 0;
    for (const char *fen : fens) {
        search_recorded(fen, 4);
        int last_depth = 0;
        for (const failed_report &f : fails) {
            ASSERT_GE(f.depth, 20) << fen;  // the first depth has no window
            EXPECT_TRUE(legal_line(f.line)) << fen;
            EXPECT_FALSE(f.line.empty()) << fen;
            if (f.depth == last_depth)
                continue;
            last_depth = f.depth;
            const int before = iterations[f.depth / ONE_PLY - 2].score;
            if (f.bound == score_bound::lower) {
                lower++;
                EXPECT_GE(f.score, before + 50) << fen << " depth " << f.depth / ONE_PLY;
            } else {
                ASSERT_EQ(f.bound, score_bound::upper);
                upper++;
                EXPECT_LE(f.score, before - 50) << fen << " depth " << f.depth / ONE_PLY;
            }
        }
    }
    EXPECT_GT(lower, 0);
    EXPECT_GT(upper, 0);
}

// Each root search names the legal root moves in turn, numbered from 1,
// every one once when it runs to its end; the main thread's iterations
// each reach at least their depth, quiescence beyond it.
TEST(search_reports, root_moves_and_the_deepest_ply)
{
    const char *fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    search_recorded(fen, 4);
    int legal = 0;
    gen_all_moves();
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        if (make_move(pos.move_stack[i])) {
            unmake_move();
            legal++;
        }
    }
    ASSERT_EQ(legal, 48);
    ASSERT_FALSE(root_moves.empty());
    std::vector<std::string> run;
    int complete = 0;
    for (size_t i = 0; i <= root_moves.size(); i++) {
        if (i == root_moves.size() || root_moves[i].number == 1) {
            if (static_cast<int>(run.size()) == legal)
                complete++;
            run.clear();
            if (i == root_moves.size())
                break;
        }
        const root_move_report &r = root_moves[i];
        EXPECT_EQ(r.number, static_cast<int>(run.size()) + 1);
        const std::string text = move_text(r.m);
        for (const std::string &seen : run)
            EXPECT_NE(seen, text) << "named twice at depth " << r.depth;
        run.push_back(text);
        EXPECT_TRUE(legal_line({r.m})) << text;
    }
    // every depth's last root search runs to its end
    EXPECT_GE(complete, 4);

    ASSERT_EQ(iterations.size(), 4u);
    bool beyond = false;
    for (const iteration_report &it : iterations) {
        EXPECT_GE(it.seldepth, it.depth / ONE_PLY);
        EXPECT_LT(it.seldepth, MAX_PLY);
        beyond = beyond || it.seldepth > it.depth / ONE_PLY;
    }
    EXPECT_TRUE(beyond);
}
