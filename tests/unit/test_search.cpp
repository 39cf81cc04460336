// The search: tactics, scores, draws, the book, thinking lines, the
// transposition table and the node-count signature.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "engine_fixture.h"
#include "frontend/commands.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "frontend/thinking.h"
#include "xboard/control.h"
#include "search/clock.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

struct search_outcome {
    std::string best;
    std::string lines;  // thinking output in the UCI format
};

// Searches the position to a fixed depth with thinking output in the UCI
// format and without the book.
search_outcome search_to_depth(int depth)
{
    const int saved_mode = protocol_mode;
    const bool saved_book = use_book;
    protocol_mode = PROTOCOL_UCI;
    show_thinking = 1;
    use_book = false;
    search_limits limits;
    limits.depth = depth;
    limits.budget_ms = 600000;
    tt_clear();
    testing::internal::CaptureStdout();
    search(limits);
    search_outcome out;
    out.lines = testing::internal::GetCapturedStdout();
    out.best = best_move.from == 0 && best_move.to == 0 ? "" : format_move(best_move);
    protocol_mode = saved_mode;
    use_book = saved_book;
    return out;
}

std::string last_score(const std::string &lines)
{
    std::smatch m;
    std::string last;
    std::string::const_iterator it = lines.begin();
    std::regex score(" score ((cp|mate) -?[0-9]+)");
    while (std::regex_search(it, lines.end(), m, score)) {
        last = m[1];
        it = m.suffix().first;
    }
    return last;
}

struct tactic_case {
    const char *fen;
    int depth;
    const char *best;
    const char *score;  // last iteration's score as shown under UCI
};

TEST(search, finds_mates_with_their_distance)
{
    const tactic_case cases[] = {
        // Back-rank mate in one.
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, "d1d8", "mate 1"},
        // Mated in one: the only king move walks into Rh8.
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 3, "a8b8", "mate -1"},
        // Mate in two with a queen sacrifice on the back rank.
        {"6k1/5ppp/8/8/8/8/1Q3PPP/3R2K1 w - - 0 1", 5, "", "mate"},
        // Mate in three: two rooks roll the king up the board.
        {"8/8/8/8/8/k7/8/1RR3K1 w - - 0 1", 7, "", "mate"},
    };
    for (const tactic_case &c : cases) {
        set_fen(c.fen);
        search_outcome out = search_to_depth(c.depth);
        if (*c.best) {
            EXPECT_EQ(out.best, c.best) << c.fen;
        }
        if (*c.score) {
            EXPECT_EQ(last_score(out.lines).rfind(c.score, 0), 0u) << c.fen << "\n" << out.lines;
        }
    }
}

TEST(search, wins_material_in_classic_combinations)
{
    const tactic_case cases[] = {
        // Knight fork of king and queen.
        {"4k3/1q6/8/8/4N3/8/8/4K3 w - - 0 1", 4, "e4d6", ""},
        // Skewer: the rook checks along the rank and takes the queen behind the king.
        {"8/8/8/4k2q/8/8/8/R3K3 w - - 0 1", 4, "a1a5", ""},
        // A free queen is taken.
        {"4k3/8/8/3q4/8/8/3R4/3K4 w - - 0 1", 3, "d2d5", ""},
    };
    for (const tactic_case &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(search_to_depth(c.depth).best, c.best) << c.fen;
    }
}

TEST(search, stalemate_and_repetition_score_zero)
{
    // Black to move is stalemated: the root has no legal move.
    set_fen("7k/8/6QK/8/8/8/8/8 b - - 0 1");
    search_outcome out = search_to_depth(3);
    EXPECT_EQ(out.best, "");
    EXPECT_EQ(last_score(out.lines), "cp 0");

    // Insufficient material is a draw at the root, with an empty line.
    set_fen("8/8/4k3/8/8/3NK3/8/8 w - - 0 1");
    out = search_to_depth(3);
    EXPECT_EQ(last_score(out.lines), "cp 0");
    EXPECT_EQ(sl.pv_length[0], 0);

    // Down a queen, White forces a repetition by perpetual check.
    set_fen("6k1/6p1/7p/8/8/1q6/6Q1/7K w - - 0 1");
    ASSERT_TRUE(play_moves("g2a8 g8h7 a8e4 h7g8 e4a8 g8h7 a8e4 h7g8"));
    out = search_to_depth(5);
    EXPECT_EQ(last_score(out.lines), "cp 0") << out.lines;
}

TEST(search, zero_depth_limit_gives_no_move)
{
    set_start_position();
    EXPECT_EQ(search_to_depth(0).best, "");
}

TEST(search, bench_node_count_is_the_signature)
{
    // Any change to search, ordering, evaluation or hashing moves this count.
    const std::string report = run_command("bench");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, std::regex("Nodes: ([0-9]+)\n"))) << report;
    EXPECT_EQ(m[1], "215771");
    // Three runs, each a "Searching" line with its time; the count again at
    // the end, before the speed, as testing frameworks read them.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 9) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("\n215771 nodes\n[0-9]+ nps\n$"))) << report;
}

struct book_case {
    const char *moves;
    std::vector<std::string> candidates;
};

TEST(book, candidates_follow_the_game_from_the_start)
{
    const book_case cases[] = {
        {"", {"e2e4", "d2d4", "c2c4", "g1f3"}},
        {"e2e4", {"e7e5", "c7c5", "e7e6", "c7c6", "d7d5", "d7d6"}},
        {"e2e4 e7e5", {"g1f3"}},
        {"e2e4 e7e5 g1f3", {"b8c6", "g8f6", "d7d6"}},
        {"d2d4 f7f5", {"e2e4"}},
        {"c2c4", {}},
        {"g1f3", {}},
        {"e2e4 e7e5 b1c3", {}},
        {"e2e4 e7e5 b1c3 b8c6", {}},
        // The position of a book line reached by another order is not recognised.
        {"g1f3 g8f6 c2c4 e7e6 d2d4", {}},
    };
    for (const book_case &c : cases) {
        set_start_position();
        ASSERT_TRUE(play_moves(c.moves)) << c.moves;
        int found[BOOK_LINES][2];
        const int n = book_candidates(found);
        std::vector<std::string> texts;
        for (int i = 0; i < n; i++)
            texts.push_back(format_move({found[i][0], found[i][1], 0, 0}));
        EXPECT_EQ(texts, c.candidates) << "after '" << c.moves << "'";
    }
}

TEST(book, search_answers_from_the_book_only_while_it_is_on)
{
    book_enabled = true;
    new_game();
    ponder_move = {12, 28, 0, 0};
    testing::internal::CaptureStdout();
    search_limits limits;
    limits.depth = 3;
    limits.budget_ms = 1000;
    limits.book = use_book;
    search(limits);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no thinking line
    const std::string best = format_move(best_move);
    EXPECT_TRUE(best == "e2e4" || best == "d2d4" || best == "c2c4" || best == "g1f3") << best;
    EXPECT_EQ(ponder_move.from, 12);  // the expected reply is left alone

    set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_FALSE(use_book);  // a set-up position is never looked up
    new_game();
    EXPECT_TRUE(use_book);
}

TEST(book, switches)
{
    EXPECT_EQ(run_command("book on"), "Book is on\n");
    EXPECT_TRUE(book_enabled && use_book);
    for (const char *line : {"book off", "book ON", "book onx", "book"}) {
        EXPECT_EQ(run_command(line), "Book is off\n") << line;
        EXPECT_FALSE(book_enabled || use_book) << line;
        run_command("book on");
    }
    const int saved_mode = protocol_mode;
    protocol_mode = PROTOCOL_WINBOARD;
    EXPECT_EQ(run_command("bk"), "tellopponent Book is off\n");
    EXPECT_EQ(run_command("bk"), "tellopponent Book is on\n");
    protocol_mode = saved_mode;
}

struct clock_case {
    int mode;
    time_control tc;
    int budget, depth, moves_to_go_after;
};

TEST(time_control, budget_from_the_clock)
{
    const clock_case cases[] = {
        // 40 moves in 5 minutes: 300 / 40, and WinBoard counts the move down.
        {PROTOCOL_WINBOARD, {300, 300, 0, 40, 40}, 7, 64, 39},
        {PROTOCOL_UCI, {300, 300, 0, 40, 40}, 7, 64, 40},
        // The count wraps to the moves per control.
        {PROTOCOL_WINBOARD, {300, 300, 0, 1, 40}, 299, 64, 40},
        {PROTOCOL_WINBOARD, {1, 1, 0, 1, 40}, 1, 64, 40},
        {PROTOCOL_WINBOARD, {5, 5, 0, 10, 40}, 1, 64, 9},
        // The whole game on the clock.
        {PROTOCOL_WINBOARD, {300, 300, 0, 0, 0}, 6, 64, 0},
        {PROTOCOL_WINBOARD, {300, 400, 0, 0, 0}, 4, 64, 0},
        {PROTOCOL_WINBOARD, {400, 200, 0, 0, 0}, 108, 64, 0},
        {PROTOCOL_WINBOARD, {60, 60, 0, 0, 0}, 1, 64, 0},
        {PROTOCOL_WINBOARD, {100, 100, 2, 0, 0}, 4, 64, 0},
        {PROTOCOL_WINBOARD, {30, 30, 5, 0, 0}, 4, 64, 0},
        {PROTOCOL_WINBOARD, {25, 25, 0, 0, 0}, 1, 64, 0},
        {PROTOCOL_WINBOARD, {15, 15, 0, 0, 0}, 1, 7, 0},
        {PROTOCOL_WINBOARD, {8, 8, 0, 0, 0}, 1, 6, 0},
        {PROTOCOL_WINBOARD, {0, 0, 0, 0, 0}, 1, 6, 0},
    };
    for (const clock_case &c : cases) {
        time_control clock = c.tc;
        const time_plan plan = plan_time(clock);
        // WinBoard's "otim" counts the control down; UCI sends the count.
        if (c.mode == PROTOCOL_WINBOARD)
            count_down_to_control(clock);
        EXPECT_EQ(plan.seconds, c.budget) << c.tc.time_left << "/" << c.tc.moves_to_go;
        EXPECT_EQ(plan.depth, c.depth) << c.tc.time_left;
        EXPECT_EQ(clock.moves_to_go, c.moves_to_go_after) << c.tc.time_left;
    }
}

TEST(time_control, fixed_settings_switch_the_clock_off)
{
    const int saved_mode = protocol_mode;
    protocol_mode = PROTOCOL_WINBOARD;
    run_command("st 10");
    play.clock = {300, 300, 0, 40, 40};
    run_command("otim 25000");
    EXPECT_EQ(play.seconds_per_move, 10);
    EXPECT_EQ(play.depth, 64);
    run_command("sd 6");
    EXPECT_EQ(play.depth, 6);
    EXPECT_EQ(play.seconds_per_move, 3600);
    run_command("level 40 5 0");
    EXPECT_TRUE(play.plan_from_clock);
    EXPECT_EQ(play.clock.moves_per_control, 40);
    EXPECT_EQ(play.clock.moves_to_go, 40);
    run_command("level 0 2 12");
    EXPECT_EQ(play.clock.increment, 12);
    run_command("level 40 0:30 5");
    EXPECT_EQ(play.clock.increment, 12);  // the colon stops the scan
    run_command("time 30000");
    run_command("otim 25000");
    EXPECT_EQ(play.clock.time_left, 300);
    EXPECT_EQ(play.clock.opp_time_left, 250);
    run_command("time 99");
    EXPECT_EQ(play.clock.time_left, 0);
    protocol_mode = saved_mode;
}

struct millisecond_case {
    long long time_left_ms, increment_ms;
    int moves_to_go, overhead_ms;
    long long budget_ms;
};

TEST(time_control, budget_to_the_millisecond)
{
    const millisecond_case cases[] = {
        // 10 s + 0.1 s: a thirtieth, three quarters of the increment, less the overhead.
        {10000, 100, 0, 50, 10000 / 30 + 75 - 50},
        {60000, 600, 0, 50, 2000 + 450 - 50},
        {60000, 600, 0, 0, 2450},
        // 40 moves in a minute, with 10 of them to go.
        {15000, 0, 10, 50, 1450},
        // At most half the time left: the last move of a control, a large increment.
        {2000, 0, 1, 0, 1000},
        {400, 1000, 0, 50, 150},
        {300, 100, 0, 50, 35},
        // Never under the floor: an overhead over the budget, little or no time.
        {100, 0, 0, 50, 5},
        {10000, 100, 0, 5000, 5},
        {0, 0, 0, 50, 5},
        {-500, -100, 0, 50, 5},
    };
    for (const millisecond_case &c : cases)
        EXPECT_EQ(plan_move_ms(c.time_left_ms, c.increment_ms, c.moves_to_go, c.overhead_ms), c.budget_ms)
            << c.time_left_ms << "+" << c.increment_ms << " /" << c.moves_to_go << " -" << c.overhead_ms;
}

// Where a step of a session checks nothing of that column.
constexpr long long UNCHECKED = -1;

// One step of an xboard session on the millisecond clock: the commands it
// sends, then the next move's budget and depth limit, and the increment.
struct millisecond_step {
    const char *what;
    std::vector<const char *> commands;
    long long budget_ms;
    long long depth;
    long long increment_ms;
};

TEST(time_control, the_millisecond_clock_reads_xboard_clocks_to_the_millisecond)
{
    const int saved_mode = protocol_mode;
    protocol_mode = PROTOCOL_WINBOARD;
    const modern_budget level_budget = plan_modern_move(4000, 100, 0, 50);
    // In order, in one session.
    const millisecond_step steps[] = {
        {"10 s + 0.1 s with 10 s left",
         {"option Millisecond Clock=1", "level 0 0:10 0.1", "time 1000", "otim 1000"},
         10000 / 30 + 75 - MOVE_OVERHEAD_DEFAULT_MS, FULL_DEPTH, 100},
        {"a low clock brings no depth cap, only a small budget",
         {"option Move Overhead=20", "time 45", "otim 45"}, 450 / 30 + 75 - 20, FULL_DEPTH, UNCHECKED},
        {"an increment of a fraction of a second", {"level 40 5 2.5"}, UNCHECKED, UNCHECKED, 2500},
        {"off, the whole-second rules plan as before: 4 s left, depth 6",
         {"option Millisecond Clock=0", "level 0 1 0", "time 400", "otim 400"}, 1000, 6, UNCHECKED},
        {"a level plays on the modern search and plans by its rules, its own depth limit aside",
         {"option Limit Strength=1", "option Elo=2000", "option Move Overhead=50", "level 0 0:10 0.1",
          "time 400", "otim 400"},
         level_budget.hard_ms, 12, UNCHECKED},
    };
    for (const millisecond_step &step : steps) {
        for (const char *command : step.commands)
            run_command(command);
        if (step.budget_ms != UNCHECKED) {
            EXPECT_EQ(play_budget_ms(), step.budget_ms) << step.what;
        }
        if (step.depth != UNCHECKED) {
            EXPECT_EQ(play_limits().depth, step.depth) << step.what;
        }
        if (step.increment_ms != UNCHECKED) {
            EXPECT_EQ(play.increment_ms, step.increment_ms) << step.what;
        }
    }
    EXPECT_EQ(play_limits().soft_ms, level_budget.soft_ms);
    protocol_mode = saved_mode;
}

struct fitted_case {
    time_control tc;      // the clock in whole seconds, as the rules read it
    long long time_left_ms;  // the same clock to the millisecond
    long long budget_ms;
    int depth;
};

// The whole-second budget of a clock, cut to fit the time the clock
// actually leaves with the default margin: cut where the time left
// cannot pay it, as planned wherever it can.
TEST(time_control, whole_second_budgets_fit_the_time_left)
{
    const fitted_case cases[] = {
        // The last move of a control with 800 ms left ("go wtime 800
        // movestogo 1"), or with one second: a second would lose on time.
        {{0, 0, 0, 1, 40}, 800, 640, 64},
        {{1, 1, 0, 1, 40}, 1000, 800, 64},
        // One second left for 40 moves ("level 40 5 0", "time 100"), 5 s
        // for 10, 15 s for 40: each move its share.
        {{1, 1, 0, 40, 40}, 1000, 25, 64},
        {{5, 5, 0, 10, 40}, 5000, 500, 64},
        {{15, 15, 0, 40, 40}, 15000, 375, 64},
        // The whole game with 800 ms or 1.2 s left, and an increment above
        // the time left.
        {{0, 0, 0, 0, 0}, 800, 640, 6},
        {{1, 1, 0, 0, 0}, 1200, 960, 6},
        {{3, 3, 5, 0, 0}, 3000, 2400, 64},
        {{4, 4, 5, 0, 0}, 4000, 3200, 64},
        // The time left pays for the planned budget: it stands.
        {{1, 1, 0, 0, 0}, 1250, 1000, 6},
        {{1, 1, 0, 1, 40}, 1500, 1000, 64},
        {{5, 5, 5, 0, 0}, 5000, 4000, 64},
        {{300, 300, 0, 40, 40}, 300000, 7000, 64},
        {{280, 280, 0, 40, 40}, 280000, 7000, 64},
        {{300, 300, 0, 1, 40}, 300000, 299000, 64},
        {{300, 300, 0, 0, 0}, 300999, 6000, 64},
        {{400, 200, 0, 0, 0}, 400000, 108000, 64},
        {{30, 30, 5, 0, 0}, 30000, 4000, 64},
        {{25, 25, 0, 0, 0}, 25000, 1000, 64},
        {{15, 15, 0, 0, 0}, 15000, 1000, 7},
        {{8, 8, 0, 0, 0}, 8000, 1000, 6},
    };
    for (const fitted_case &c : cases) {
        const time_plan plan = plan_time(c.tc);
        EXPECT_EQ(fit_to_clock(plan.seconds * 1000LL, c.time_left_ms, c.tc.moves_to_go, MOVE_OVERHEAD_DEFAULT_MS),
                  c.budget_ms)
            << c.time_left_ms << " ms /" << c.tc.moves_to_go << " +" << c.tc.increment;
        EXPECT_EQ(plan.depth, c.depth) << c.time_left_ms << " ms";
    }
}

struct margin_case {
    long long budget_ms, time_left_ms;
    int moves_to_go, overhead_ms;
    long long fitted_ms;
};

TEST(time_control, the_margin_left_on_the_clock)
{
    const margin_case cases[] = {
        // The move overhead when it is more than a fifth of the time left.
        {1000, 200, 1, 50, 150},
        {1000, 900, 1, 200, 700},
        {1000, 900, 0, 0, 720},
        // A fifth of the time left, up to a second.
        {1000000, 4000, 1, 50, 3200},
        {1000000, 60000, 0, 50, 59000},
        // A larger overhead cuts even a budget with seconds in hand.
        {299000, 300000, 1, 2000, 298000},
        // The share of each move to go, with the margin kept for the last one.
        {1000, 100, 2, 50, 50},
        {1000, 60, 2, 50, 10},
        // Nothing left to keep a margin of: the floor.
        {1000, 30, 1, 50, MS_CLOCK_FLOOR_MS},
        {1000, 0, 0, 50, MS_CLOCK_FLOOR_MS},
        {1000, -200, 3, 50, MS_CLOCK_FLOOR_MS},
    };
    for (const margin_case &c : cases)
        EXPECT_EQ(fit_to_clock(c.budget_ms, c.time_left_ms, c.moves_to_go, c.overhead_ms), c.fitted_ms)
            << c.budget_ms << " in " << c.time_left_ms << " /" << c.moves_to_go << " -" << c.overhead_ms;
}

// One step of an xboard session on a clock: the count of moves to go it
// starts from (UNCHECKED: as the session left it), the commands it sends,
// then the next move's budget, the seconds per move of the whole-second
// plan and the moves to go after it.
struct xboard_clock_step {
    const char *what;
    long long moves_to_go_before;
    std::vector<const char *> commands;
    long long budget_ms;
    long long seconds_per_move;
    long long moves_to_go_after;
};

// "otim" plans each move from the clock "time" gave, to the millisecond,
// with the count of moves to go that the plan used.
TEST(time_control, xboard_moves_fit_the_clock)
{
    const int saved_mode = protocol_mode;
    protocol_mode = PROTOCOL_WINBOARD;
    // In order, in one session.
    const xboard_clock_step steps[] = {
        {"1 s left for 40 moves", UNCHECKED, {"level 40 5 0", "time 100", "otim 100"}, 1000 / 40, 1, UNCHECKED},
        {"300 s for 39 moves", UNCHECKED, {"time 30000", "otim 30000"}, 7000, UNCHECKED, UNCHECKED},
        {"the last move of a control (39 planned, one to go) with 800 ms left", 1, {"time 80", "otim 80"}, 640,
         UNCHECKED, 40},
        {"a new control: no cut until its clock comes", UNCHECKED, {"level 40 5 0"}, 1000, UNCHECKED, UNCHECKED},
        {"a fixed time per move is not planned from the clock", UNCHECKED, {"time 80", "otim 80", "st 2"},
         2000 - FIXED_MOVE_MARGIN_MS, UNCHECKED, UNCHECKED},
    };
    for (const xboard_clock_step &step : steps) {
        if (step.moves_to_go_before != UNCHECKED)
            play.clock.moves_to_go = static_cast<int>(step.moves_to_go_before);
        for (const char *command : step.commands)
            run_command(command);
        EXPECT_EQ(play_budget_ms(), step.budget_ms) << step.what;
        if (step.seconds_per_move != UNCHECKED) {
            EXPECT_EQ(play.seconds_per_move, step.seconds_per_move) << step.what;
        }
        if (step.moves_to_go_after != UNCHECKED) {
            EXPECT_EQ(play.clock.moves_to_go, step.moves_to_go_after) << step.what;
        }
    }
    protocol_mode = saved_mode;
}

// Until a clock has planned a move, a move takes the time per move,
// whichever rules plan from the clock: the millisecond clock's and a
// level's too, which have no budget of their own before the clock.
TEST(time_control, a_move_before_the_clock_comes_takes_the_time_per_move)
{
    for (const char *rules : {"option Millisecond Clock=0", "option Millisecond Clock=1", "option Limit Strength=1"}) {
        reset_session(PROTOCOL_WINBOARD);
        run_command(rules);
        EXPECT_EQ(play_budget_ms(), 3000) << rules;
        run_command("level 40 5 0");
        EXPECT_EQ(play_budget_ms(), 3000) << rules;
    }
}

TEST(time_control, time_out_at_the_deadline)
{
    stop_time = now_ms();
    EXPECT_TRUE(time_is_up());
    set_deadline(100000);
    EXPECT_FALSE(time_is_up());
    set_deadline(-5);  // a negative budget is already over
    EXPECT_TRUE(time_is_up());
}

TEST(thinking, line_formats_of_the_three_modes)
{
    set_start_position();
    sl.pv[0][0] = {52, 36, 0, 0};
    sl.pv[0][1] = {12, 28, 0, 0};
    sl.pv_length[0] = 2;
    sl.nodes = 48000;
    sl.seldepth = 9;
    tt_clear();
    sl.stop_search = false;
    show_thinking = 1;
    const int saved_mode = protocol_mode;
    const std::regex console("5 23 ([0-9]+) 48000 e2e4 e7e5\n");
    const std::regex winboard("5 23 (12[0-9]) 48000 e2e4 e7e5\n");
    const std::regex uci("info depth 5 seldepth 9 score cp 23 time ([0-9]+) nodes 48000 nps ([0-9]+) hashfull 0 pv e2e4 e7e5\n");
    std::smatch m;

    protocol_mode = PROTOCOL_CONSOLE;
    start_time = now_ms() - 1250;
    testing::internal::CaptureStdout();
    print_thinking(50, 23);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(std::regex_match(out, m, console)) << out;
    EXPECT_GE(std::stoi(m[1]), 1250);

    protocol_mode = PROTOCOL_WINBOARD;
    start_time = now_ms() - 1250;
    testing::internal::CaptureStdout();
    print_thinking(50, 23);
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(out, winboard)) << out;

    protocol_mode = PROTOCOL_UCI;
    start_time = now_ms() - 1250;
    testing::internal::CaptureStdout();
    print_thinking(50, 23);
    out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(std::regex_match(out, m, uci)) << out;
    EXPECT_EQ(std::stoll(m[2]), 48000LL * 1000 / std::stoll(m[1]));

    struct score_case {
        int score;
        const char *shown;
    };
    const score_case scores[] = {{32766, " score mate 1 "}, {32764, " score mate 2 "},
                                {-32765, " score mate -1 "}, {-32763, " score mate -2 "},
                                {32000, " score cp 32000 "}, {-32000, " score cp -32000 "}};
    for (const score_case &c : scores) {
        testing::internal::CaptureStdout();
        print_thinking(50, c.score);
        out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }

    // With no time elapsed the speed is left out. The clock may tick
    // between start_time and the line, so try until it does not.
    bool zero_seen = false;
    for (int attempt = 0; attempt < 1000 && !zero_seen; attempt++) {
        start_time = now_ms();
        testing::internal::CaptureStdout();
        print_thinking(50, 23);
        out = testing::internal::GetCapturedStdout();
        if (out.find(" time 0 ") != std::string::npos) {
            zero_seen = true;
            EXPECT_EQ(out.find(" nps "), std::string::npos) << out;
        }
    }
    EXPECT_TRUE(zero_seen);

    // Silent when thinking output is off or the search was stopped.
    show_thinking = 0;
    testing::internal::CaptureStdout();
    print_thinking(50, 23);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    show_thinking = 1;
    sl.stop_search = true;
    testing::internal::CaptureStdout();
    print_thinking(50, 23);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    sl.stop_search = false;
    protocol_mode = saved_mode;
}

// The letter of a promotion comes from the move itself: the line's later
// moves start from squares whose root-board piece may have gone, as the
// white pawn of b7 has when the black king leaves b7 for the last rank.
TEST(thinking, promotion_letters_follow_the_line)
{
    set_fen("2r5/1P6/2k5/8/8/8/8/4K3 w - - 0 1");
    sl.pv[0][0] = {9, 2, KNIGHT, 0};  // b7c8n
    sl.pv[0][1] = {18, 9, 0, 0};      // c6b7
    sl.pv[0][2] = {60, 52, 0, 0};     // e1e2
    sl.pv[0][3] = {9, 2, 0, 0};       // b7c8
    sl.pv_length[0] = 4;
    sl.nodes = 100;
    sl.stop_search = false;
    show_thinking = 1;
    const int saved_mode = protocol_mode;
    protocol_mode = PROTOCOL_WINBOARD;
    start_time = now_ms();
    testing::internal::CaptureStdout();
    print_thinking(50, 23);
    const std::string out = testing::internal::GetCapturedStdout();
    protocol_mode = saved_mode;
    EXPECT_TRUE(std::regex_match(out, std::regex("5 23 [0-9]+ 100 b7c8n c6b7 e1e2 b7c8\n"))) << out;
}

TEST(transposition_table, sizes_and_cleared_entries)
{
    const int saved = tt_megabytes;
    const struct {
        int mb, entries;
    } sizes[] = {{16, 444444}, {1, 27777}};
    for (const auto &s : sizes) {
        tt_free();
        tt_megabytes = s.mb;
        tt_allocate();
        tt_clear();
        EXPECT_EQ(tt_size, s.entries);
    }
    tt_free();
    tt_megabytes = saved;
    tt_allocate();
    tt_clear();

    // A cleared table gives nothing, not even to a zero key.
    const uint64_t saved_hash = pos.position_key;
    pos.position_key = 0;
    pos.ply = 4;
    int v = 0;
    sl.hash_move[4] = {1, 2, 0, 0};
    EXPECT_EQ(tt_probe(10, -100, 100, &v), tt_probe_result::none);
    EXPECT_EQ(sl.hash_move[4].from, -1);
    pos.position_key = saved_hash;
    pos.ply = 0;
}

TEST(transposition_table, mate_scores_travel_with_the_ply)
{
    set_start_position();
    tt_clear();
    sl.stop_search = false;
    int v = 0;
    pos.ply = 3;
    tt_store(30, 32760, TT_BOUND_EXACT, {52, 36, 0, 0});
    pos.ply = 5;
    ASSERT_EQ(tt_probe(30, -32767, 32767, &v), tt_probe_result::cut);
    EXPECT_EQ(v, 32758);
    pos.ply = 3;
    tt_store(30, -32760, TT_BOUND_EXACT, {52, 36, 0, 0});
    pos.ply = 5;
    ASSERT_EQ(tt_probe(30, -32767, 32767, &v), tt_probe_result::cut);
    EXPECT_EQ(v, -32758);
    pos.ply = 3;
    tt_store(30, 32000, TT_BOUND_EXACT, {52, 36, 0, 0});
    pos.ply = 5;
    ASSERT_EQ(tt_probe(30, -32767, 32767, &v), tt_probe_result::cut);
    EXPECT_EQ(v, 32000);
    pos.ply = 0;
}

// An entry gives back what was stored at the extremes of every field: the
// depth of any "sd", the widest values (a bound of the full window made
// relative to the deepest ply) and moves from and to the corner squares.
TEST(transposition_table, entries_keep_every_field_whole)
{
    struct entry_case {
        int depth;
        int ply;
        int value;
        move best;
    };
    const entry_case cases[] = {
        {40000, 1, 17, {0, 63, 0, 0}},
        {8200, 1, -17, {63, 0, 0, 0}},
        {10, MAX_PLY - 1, -INFINITE_SCORE, {7, 56, 0, 0}},
        {10, MAX_PLY - 1, INFINITE_SCORE, {56, 7, 0, 0}},
        {20, 1, 0, {-1, 0, 0, 0}},
    };
    set_start_position();
    sl.stop_search = false;
    for (const entry_case &c : cases) {
        tt_clear();
        pos.ply = c.ply;
        tt_store(c.depth, c.value, TT_BOUND_EXACT, c.best);
        int v = 0;
        sl.hash_move[pos.ply] = {5, 5, 0, 0};
        ASSERT_EQ(tt_probe(c.depth, -INFINITE_SCORE, INFINITE_SCORE, &v), tt_probe_result::cut)
            << "depth " << c.depth;
        EXPECT_EQ(v, c.value) << "depth " << c.depth;
        EXPECT_EQ(tt_probe(c.depth + 10, -INFINITE_SCORE, INFINITE_SCORE, &v), tt_probe_result::none)
            << "depth " << c.depth;
        EXPECT_EQ(sl.hash_move[pos.ply].from, c.best.from) << "depth " << c.depth;
        if (c.best.from != -1) {
            EXPECT_EQ(sl.hash_move[pos.ply].to, c.best.to) << "depth " << c.depth;
        }
    }
    pos.ply = 0;
}

TEST(transposition_table, probe_outcomes)
{
    set_start_position();
    tt_clear();
    sl.stop_search = false;
    int v = 0;
    pos.ply = 2;
    const move e4 = {52, 36, 0, 0};

    tt_store(30, 50, TT_BOUND_EXACT, e4);
    EXPECT_EQ(tt_probe(40, -100, 100, &v), tt_probe_result::none);  // too shallow
    EXPECT_EQ(sl.hash_move[2].from, 52);
    EXPECT_EQ(tt_probe(30, -100, 100, &v), tt_probe_result::cut);
    EXPECT_EQ(v, 50);

    // Upper bound: cuts at or below alpha, else between the bounds forbids the null move.
    tt_store(30, 50, TT_BOUND_UPPER, {-1, 0, 0, 0});
    EXPECT_EQ(sl.hash_move[2].from, 52);
    EXPECT_EQ(tt_probe(30, 60, 100, &v), tt_probe_result::cut);
    EXPECT_EQ(v, 60);
    EXPECT_EQ(tt_probe(30, 0, 100, &v), tt_probe_result::no_null);
    EXPECT_EQ(sl.hash_move[2].from, 52);  // the old move stays for the same position
    EXPECT_EQ(tt_probe(30, 0, 40, &v), tt_probe_result::none);

    // Lower bound: cuts at or above beta with beta.
    tt_store(30, 50, TT_BOUND_LOWER, e4);
    EXPECT_EQ(tt_probe(30, -100, 40, &v), tt_probe_result::cut);
    EXPECT_EQ(v, 40);
    EXPECT_EQ(tt_probe(30, -100, 60, &v), tt_probe_result::none);

    // At the root an entry only gives its move.
    pos.ply = 0;
    EXPECT_EQ(tt_probe(10, -100, 40, &v), tt_probe_result::none);
    EXPECT_EQ(sl.hash_move[0].from, 52);

    // Nothing is stored while a search is being abandoned.
    tt_clear();
    sl.stop_search = true;
    tt_store(30, 50, TT_BOUND_EXACT, e4);
    sl.stop_search = false;
    pos.ply = 2;
    EXPECT_EQ(tt_probe(10, -100, 100, &v), tt_probe_result::none);
    pos.ply = 0;
}

}  // namespace
