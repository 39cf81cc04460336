// The limits a UCI "go" adds to a search: a node count, a mate to find and
// the root moves to search. Up to where a limit ends it, a limited search
// walks the tree of the search without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine_fixture.h"
#include "frontend/session.h"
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
    r.nodes = nodes;
    return r;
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
