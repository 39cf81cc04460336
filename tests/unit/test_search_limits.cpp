// The limits a UCI "go" adds to a search: a node count, a mate to find and
// the root moves to search. Up to where a limit ends it, a limited search
// walks the tree of the search without it. Then the lines of MultiPV and
// the playing levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine_fixture.h"
#include "frontend/session.h"
#include "search/level.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

struct limited_search {
    std::vector<std::string> lines;  // thinking lines, times left out: "depth score nodes line"
    std::vector<long long> line_nodes;
    std::string best;
    long long nodes;
};

// Searches fen from an empty table and fresh move ordering (the table move
// of a quiescence node is the one its ply last saw, in this search or an
// earlier one) to depth, with the caller's other limits, the book left
// out, and collects the thinking lines.
limited_search run_search(const char *fen, int depth, search_limits limits = search_limits())
{
    set_fen(fen);
    reset_ordering();
    protocol_mode = PROTOCOL_CONSOLE;
    show_thinking = 1;
    limits.depth = depth;
    limits.budget_ms = 3600000;
    tt_clear();
    testing::internal::CaptureStdout();
    search(limits);
    const std::string out = testing::internal::GetCapturedStdout();
    limited_search r;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string d, score, time, count, rest;
        fields >> d >> score >> time >> count;
        std::getline(fields, rest);
        r.lines.push_back(d + " " + score + " " + count + rest);
        r.line_nodes.push_back(std::stoll(count));
    }
    r.best = best_move.from == 0 && best_move.to == 0 ? "" : move_text(best_move);
    r.nodes = sl.nodes;
    return r;
}

int score_of(const std::string &line)
{
    std::istringstream fields(line);
    std::string d;
    int score;
    fields >> d >> score;
    return score;
}

std::string first_move_of(const std::string &line)
{
    std::istringstream fields(line);
    std::string d, score, count, first;
    fields >> d >> score >> count >> first;
    return first;
}

const char MIDDLEGAME[] = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

}  // namespace

TEST(search_limits, node_limit_stops_at_that_count_on_the_unlimited_tree)
{
    const limited_search full = run_search(MIDDLEGAME, 7);
    ASSERT_GT(full.nodes, 300000) << "the reference search must outlast every limit";
    // Around the poll interval of 1024 nodes, and far from it.
    for (const long long limit : {1LL, 2LL, 1023LL, 1024LL, 1025LL, 5000LL, 65553LL, 300000LL}) {
        search_limits limits;
        limits.nodes = limit;
        const limited_search cut = run_search(MIDDLEGAME, FULL_DEPTH, limits);
        EXPECT_EQ(cut.nodes, limit);
        // The iterations completed within the limit, as the full search printed them.
        std::vector<std::string> within;
        for (size_t i = 0; i < full.lines.size() && full.line_nodes[i] <= limit; i++)
            within.push_back(full.lines[i]);
        EXPECT_EQ(cut.lines, within) << "limit " << limit;
        EXPECT_EQ(cut.best, within.empty() ? "" : first_move_of(within.back())) << "limit " << limit;
    }
}

TEST(search_limits, node_limit_above_the_search_changes_nothing)
{
    const limited_search full = run_search(MIDDLEGAME, 5);
    search_limits limits;
    limits.nodes = full.nodes + 1;
    const limited_search limited = run_search(MIDDLEGAME, 5, limits);
    EXPECT_EQ(limited.lines, full.lines);
    EXPECT_EQ(limited.best, full.best);
}

struct mate_limit_case {
    const char *fen;
    int mate_limit;
    int depth_limit;
    size_t iterations;  // the search ends after this many
    const char *best;
};

TEST(search_limits, mate_limit_ends_the_search_at_a_mate_short_enough)
{
    const char *mate_in_1 = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    const char *mate_in_2 = "7k/8/5K2/8/8/8/8/Q7 w - - 0 1";
    const char *mated_in_1 = "k7/8/1K6/8/8/8/8/7R b - - 0 1";
    const mate_limit_case cases[] = {
        {mate_in_1, 1, 8, 1, "d1d8"},
        {mate_in_1, 5, 8, 1, "d1d8"},
        // The mate in two shows from the second iteration on.
        {mate_in_2, 2, 8, 2, "f6g6"},
        {mate_in_2, 3, 8, 2, "f6g6"},
        // Too long a mate, or the side to move mated: the depth limit ends it.
        {mate_in_2, 1, 5, 5, "f6g6"},
        {mated_in_1, 3, 4, 4, "a8b8"},
    };
    for (const mate_limit_case &c : cases) {
        search_limits limits;
        limits.mate = c.mate_limit;
        const limited_search r = run_search(c.fen, c.depth_limit, limits);
        EXPECT_EQ(r.lines.size(), c.iterations) << c.fen << " mate " << c.mate_limit;
        EXPECT_EQ(r.best, c.best) << c.fen << " mate " << c.mate_limit;
    }
}

struct root_moves_case {
    const char *fen;
    std::vector<move> allowed;
    const char *best;  // "" when any of them will do
};

TEST(search_limits, root_moves_are_the_only_ones_searched)
{
    const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char *promotion = "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1";
    const root_moves_case cases[] = {
        // a2a3 and h2h4
        {start, {{48, 40, 0, 0}, {55, 39, 0, 0}}, ""},
        // g1f3 alone
        {start, {{62, 45, 0, 0}}, "g1f3"},
        // the knight promotion, not the queen's
        {promotion, {{12, 4, KNIGHT, 0}}, "e7e8n"},
        {promotion, {{12, 4, KNIGHT, 0}, {12, 4, QUEEN, 0}}, "e7e8q"},
    };
    for (const root_moves_case &c : cases) {
        search_limits limits;
        for (const move &m : c.allowed)
            limits.root_moves[limits.root_move_count++] = m;
        const limited_search r = run_search(c.fen, 4, limits);
        std::vector<std::string> allowed;
        for (const move &m : c.allowed)
            allowed.push_back(move_text(m));
        ASSERT_EQ(r.lines.size(), 4u) << c.fen;
        for (const std::string &line : r.lines)
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), first_move_of(line)), allowed.end()) << line;
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.best), allowed.end()) << r.best;
        if (*c.best) {
            EXPECT_EQ(r.best, c.best) << c.fen;
        }
    }
}

struct multipv_case {
    const char *fen;
    int multipv;
    std::vector<move> allowed;  // root moves; none: all
    size_t lines_per_depth;     // the lines wanted, or every move there is
};

TEST(search_limits, several_lines_each_iteration_with_distinct_moves)
{
    const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char *promotion = "8/4P1k1/8/8/8/8/8/4K3 w - - 0 1";  // 5 king moves, 4 promotions
    const char *one_move = "k7/8/1K6/8/8/8/8/7R b - - 0 1";      // a8b8 alone
    const multipv_case cases[] = {
        {start, 3, {}, 3},
        {start, 64, {{62, 45, 0, 0}, {57, 42, 0, 0}}, 2},  // g1f3 and b1c3 only
        {promotion, 64, {}, 9},
        {promotion, 2, {}, 2},
        {one_move, 4, {}, 1},
    };
    const int depth = 4;
    for (const multipv_case &c : cases) {
        search_limits limits;
        limits.multipv = c.multipv;
        for (const move &m : c.allowed)
            limits.root_moves[limits.root_move_count++] = m;
        const limited_search r = run_search(c.fen, depth, limits);
        ASSERT_EQ(r.lines.size(), depth * c.lines_per_depth) << c.fen << " multipv " << c.multipv;
        for (size_t d = 0; d < static_cast<size_t>(depth); d++) {
            std::set<std::string> firsts;
            for (size_t k = 0; k < c.lines_per_depth; k++) {
                const std::string &line = r.lines[d * c.lines_per_depth + k];
                EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(d + 1)) << line;
                firsts.insert(first_move_of(line));
            }
            EXPECT_EQ(firsts.size(), c.lines_per_depth) << c.fen << " depth " << d + 1;
            for (size_t k = 1; k < c.lines_per_depth; k++) {
                const std::string &above = r.lines[d * c.lines_per_depth + k - 1];
                const std::string &line = r.lines[d * c.lines_per_depth + k];
                EXPECT_GE(score_of(above), score_of(line)) << "best first: " << above << " / " << line;
            }
        }
        // The first line of the last iteration is played.
        EXPECT_EQ(r.best, first_move_of(r.lines[(depth - 1) * c.lines_per_depth])) << c.fen;
    }
}

// The root's search of a position that cannot be won gives no line: one
// line a depth says so, and no move of the search before is the answer.
TEST(search_limits, too_little_material_gives_one_line_and_no_move)
{
    const char *rooks = "r3k3/8/8/8/8/8/8/R3K3 b - - 0 1";  // a8a1 takes the rook
    for (const char *fen : {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1",
                            "4kn2/8/8/8/8/8/8/4K3 b - - 0 1"}) {
        for (const int multipv : {1, 2, 4}) {
            search_limits limits;
            limits.multipv = multipv;
            ASSERT_EQ(run_search(rooks, 3, limits).best, "a8a1");
            const limited_search r = run_search(fen, 3, limits);
            EXPECT_EQ(r.lines, (std::vector<std::string>{"1 0 1", "2 0 2", "3 0 3"})) << fen << " multipv " << multipv;
            EXPECT_EQ(r.best, "") << fen << " multipv " << multipv;
        }
    }
}

TEST(search_limits, the_second_line_is_the_best_move_left)
{
    // d1d8 mates; the next line is the best of the others, not the mate.
    const limited_search r = run_search("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, [] {
        search_limits l;
        l.multipv = 2;
        return l;
    }());
    ASSERT_EQ(r.lines.size(), 6u);
    EXPECT_EQ(r.lines[4].substr(0, 8), "3 32766 ") << r.lines[4];  // mate in one
    EXPECT_EQ(first_move_of(r.lines[4]), "d1d8");
    EXPECT_NE(first_move_of(r.lines[5]), "d1d8");
    EXPECT_LT(std::stoi(r.lines[5].substr(2)), 1000) << r.lines[5];
    EXPECT_EQ(r.best, "d1d8");
}

// A level's mistakes never pass over a short mate: a mate in one at every
// level, a mate in two from 1600, even where every other line also wins
// by a lot, so that its blur alone would often choose another.
TEST(search_limits, levels_always_play_a_short_mate)
{
    struct mate_case {
        const char *fen;
        const char *mate;
        int from_elo;
    };
    const mate_case cases[] = {
        {"2r3k1/5ppp/8/8/8/8/1Q3PPP/QR4K1 w - - 0 1", "b2g7", ELO_MIN},  // mate in one, two queens up
        {"r5k1/5ppp/8/8/8/8/1QQ2PPP/1R4K1 w - - 0 1", "b2b8", 1600},    // mate in two, a queen up
    };
    for (const mate_case &c : cases) {
        for (const int elo : {ELO_MIN, 1100, 1400, 1600, 1800, 2000, ELO_MAX}) {
            if (elo < c.from_elo)
                continue;
            for (int run = 0; run < 6; run++) {
                search_limits limits;
                limit_strength(limits, elo);
                const limited_search r = run_search(c.fen, limits.depth, limits);
                EXPECT_EQ(r.best, c.mate) << c.fen << " elo " << elo;
            }
        }
    }
}

// The lowest level errs like a beginner: its moves vary from run to run,
// yet it takes a free queen far more often than not; the level below the
// top errs far less, and plays the start position's best line or close.
TEST(search_limits, levels_err_more_as_they_fall)
{
    // The lowest level takes the queen in about 86 runs of 100 and leaves
    // it in the others (its blunders pick among all its lines); 35 and 100
    // lie more than ten deviations away, so that luck does not fail the test.
    const char *free_queen = "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1";
    const int runs = 100;
    int taken = 0;
    for (int run = 0; run < runs; run++) {
        search_limits limits;
        limit_strength(limits, ELO_MIN);
        ASSERT_GT(limits.blunder_percent, 0);
        taken += run_search(free_queen, limits.depth, limits).best == "d2d5";
    }
    EXPECT_GE(taken, 35);
    EXPECT_LT(taken, runs);
    const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    std::set<std::string> low;
    for (int run = 0; run < 20; run++) {
        search_limits limits;
        limit_strength(limits, ELO_MIN);
        low.insert(run_search(start, limits.depth, limits).best);
    }
    EXPECT_GT(low.size(), 2u);
    search_limits top;
    limit_strength(top, ELO_MAX - 100);
    search_limits bottom;
    limit_strength(bottom, ELO_MIN);
    EXPECT_LT(top.blur_cp, bottom.blur_cp / 4);
    EXPECT_EQ(top.blunder_percent, 0);
    EXPECT_GT(top.depth, bottom.depth + 5);
}
