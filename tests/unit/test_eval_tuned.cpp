// The tuned evaluation and its tuner: every term is the mirror image of
// itself for the other colour, the trace gives back exactly the score the
// evaluation computes, the terms fire where they should, and the tuner
// recovers the weights of a known model from data that model labelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/material.h"
#include "engine_fixture.h"
#include "eval/tuned.h"
#include "eval/tuned_weights.h"
#include "playout.h"
#include "tuner.h"

namespace {

// The board with colours and ranks swapped (and the side to move), run
// through f, then put back. The tuned evaluation reads nothing else.
template <typename F>
void with_mirror(F f)
{
    int saved[64];
    std::copy(pos.board, pos.board + 64, saved);
    const int side = pos.side_to_move, white_king = pos.king_square[0], black_king = pos.king_square[1];
    for (int sq = 0; sq < 64; sq++)
        pos.board[sq ^ 56] = -saved[sq];
    pos.side_to_move = -side;
    pos.king_square[0] = black_king ^ 56;
    pos.king_square[1] = white_king ^ 56;
    update_material();
    f();
    std::copy(saved, saved + 64, pos.board);
    pos.side_to_move = side;
    pos.king_square[0] = white_king;
    pos.king_square[1] = black_king;
    update_material();
}

const char *const STARTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/pp3ppp/2p5/8/8/2P5/PP3PPP/4K3 w - - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b KQ - 0 9",
};

std::string term_name(int index)
{
    for (const term_group &g : term_groups) {
        if (index >= g.first && index < g.first + g.size)
            return std::string(g.name) + "[" + std::to_string(index - g.first) + "]";
    }
    return "?";
}

}  // namespace

// Over positions of random games: the mirrored position scores the same for
// its side to move, each coefficient of its trace is the negation of the
// original's, and the trace times the weights is the score.
TEST(eval_tuned, mirror_and_trace_agree_with_the_score)
{
    Rng rng{2024};
    int positions = 0, mirror_failures = 0, trace_failures = 0;
    std::ostringstream report;
    const auto check = [&] {
        positions++;
        tuned_trace trace, mirrored_trace;
        const int score = evaluate_tuned();
        const int traced = evaluate_tuned_traced(trace);
        const int white_view = pos.side_to_move == WHITE ? score : -score;
        if ((traced != score || score_of_trace(trace, tuned_weights) != white_view) && ++trace_failures <= 4)
            report << "trace: score " << score << ", traced " << traced << ", from the trace "
                   << score_of_trace(trace, tuned_weights) << " (White's view)\n";
        int mirrored = 0;
        with_mirror([&] {
            mirrored = evaluate_tuned();
            evaluate_tuned_traced(mirrored_trace);
        });
        bool same = mirrored == score && mirrored_trace.phase == trace.phase;
        for (int i = 0; i < term::COUNT; i++) {
            if (mirrored_trace.coefficient[i] != -trace.coefficient[i]) {
                same = false;
                if (mirror_failures < 4)
                    report << term_name(i) << ": " << trace.coefficient[i] << ", mirrored "
                           << mirrored_trace.coefficient[i] << "\n";
            }
        }
        if (!same && ++mirror_failures <= 4)
            report << "mirror: score " << score << ", mirrored " << mirrored << "\n";
    };
    const auto pick = [&](const std::vector<move> &legal) { return legal[rng.next() % legal.size()]; };
    for (const char *start : STARTS)
        for (int game = 0; game < 8; game++)
            ASSERT_NO_FATAL_FAILURE(playout(start, 80, check, pick));
    EXPECT_GT(positions, 3000);
    EXPECT_EQ(mirror_failures, 0) << report.str();
    EXPECT_EQ(trace_failures, 0) << report.str();
}

// The evaluation the search calls takes short cuts (slider reach by line
// arithmetic and a row table, pawn terms remembered by the pawn sets,
// precomputed piece values); the traced evaluation computes every term the
// plain way. They must agree in every position: here boards built around
// the edges where the short cuts could slip (sliders in corners and on the
// rims, blockers on the first and last squares of a line, lone pieces on
// empty lines), then long random games that thin out to endings, which
// also mix positions whose pawn sets share a cache slot.
TEST(eval_tuned, quick_evaluation_matches_the_traced_one)
{
    int positions = 0, failures = 0;
    std::string where;  // the position's origin, for the report
    std::ostringstream report;
    const auto check = [&] {
        positions++;
        tuned_trace trace;
        const int quick = evaluate_tuned();
        const int plain = evaluate_tuned_traced(trace);
        if (quick != plain && ++failures <= 4)
            report << where << " (position " << positions << "): quick " << quick << ", traced " << plain << "\n";
    };
    const char *const edges[] = {
        // Rooks and queens in the corners, along empty and blocked rims.
        "R6R/8/8/8/8/1k6/8/2K4r w - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1",
        "Q6q/8/8/8/8/8/4k3/K6R w - - 0 1",
        "1r4r1/R6R/8/3k4/8/8/r6r/1R2K2R w - - 0 1",
        // Bishops and queens on the long diagonals, blocked on the last square.
        "b6B/1p4P1/8/8/8/8/1P4p1/B1K3kb w - - 0 1",
        "q6Q/8/8/3pP3/3Pp3/8/8/Q2K2kq b - - 0 1",
        // Sliders on every file and row edge with pieces just beside them.
        "rn2k1nr/p6p/8/R6R/r6r/8/P6P/RN2K1NR w - - 0 1",
        "3k4/8/8/8/Q3K2q/8/8/8 w - - 0 1",
        "7k/8/8/8/8/8/8/K7 w - - 0 1",
    };
    for (const char *fen : edges) {
        set_fen(fen);
        where = fen;
        check();
    }
    Rng rng{99};
    const auto pick = [&](const std::vector<move> &legal) { return legal[rng.next() % legal.size()]; };
    for (int game = 0; game < 6; game++)
        for (const char *start : STARTS) {
            where = std::string("a game from ") + start;
            ASSERT_NO_FATAL_FAILURE(playout(start, 300, check, pick));
        }
    EXPECT_GT(positions, 10000);
    EXPECT_EQ(failures, 0) << report.str();
}

// Single terms in positions built to show them: the coefficient of one
// weight (White's count less Black's).
TEST(eval_tuned, terms_apply_where_they_should)
{
    struct case_ {
        const char *fen;
        int index;
        int expected;
    };
    const case_ cases[] = {
        // A lone pawn on d5: passed on its fifth rank (relative rank 4), isolated.
        {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", term::PASSED_PAWN + 4, 1},
        {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", term::ISOLATED_PAWN, 1},
        // The same for Black on d4 counts against White.
        {"4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", term::PASSED_PAWN + 4, -1},
        // An enemy pawn ahead on a neighbouring file: not passed.
        {"4k3/4p3/8/3P4/8/8/8/4K3 w - - 0 1", term::PASSED_PAWN + 4, 0},
        // Blocked by a piece on its stop square.
        {"4k3/8/3n4/3P4/8/8/8/4K3 w - - 0 1", term::PASSED_BLOCKED + 4, 1},
        // Doubled: only the rear pawn counts, and only the front one is passed.
        {"4k3/8/8/3P4/3P4/8/8/4K3 w - - 0 1", term::DOUBLED_PAWN, 1},
        {"4k3/8/8/3P4/3P4/8/8/4K3 w - - 0 1", term::PASSED_PAWN + 3, 0},
        // A phalanx on d4 and e4, connected on relative rank 3.
        {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", term::CONNECTED_PAWN + 3, 2},
        // c3 behind b4 and d4 whose stop square c4 a pawn on b5 holds: backward.
        {"4k3/8/8/1p6/1P1P4/2P5/8/4K3 w - - 0 1", term::BACKWARD_PAWN, 1},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", term::BISHOP_PAIR, 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", term::ROOK_OPEN_FILE, 1},
        {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", term::ROOK_SEMI_OPEN_FILE, 1},
        // A knight in the corner reaches two squares; one of them an enemy pawn guards.
        {"4k3/8/8/8/2p5/8/8/N3K3 w - - 0 1", term::KNIGHT_MOBILITY + 1, 1},
        // A pawn attacking a knight; the knight on d5 undefended and attacked: hanging.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", term::PAWN_THREAT + kind_index(KNIGHT), 1},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", term::HANGING, 1},
        // A knight able to check from f6, which no black piece guards.
        {"6k1/8/8/8/4N3/8/8/4K3 b - - 0 1", term::SAFE_CHECK + kind_index(KNIGHT), 1},
        // A knight on d5 that e4 defends and no black pawn can drive away; c7 can.
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", term::OUTPOST + kind_index(KNIGHT), 1},
        {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", term::OUTPOST + kind_index(KNIGHT), 0},
        // The bishop on c1 (a dark square) and d2 of its colour, e2 not.
        {"4k3/8/8/8/8/8/3PP3/2B1K3 w - - 0 1", term::BISHOP_PAWNS, 1},
        {"6k1/8/8/8/4N3/8/8/4K3 w - - 0 1", term::TEMPO, 1},
        {"6k1/8/8/8/4N3/8/8/4K3 b - - 0 1", term::TEMPO, -1},
    };
    for (const case_ &c : cases) {
        set_fen(c.fen);
        tuned_trace trace;
        evaluate_tuned_traced(trace);
        EXPECT_EQ(trace.coefficient[c.index], c.expected) << c.fen << ": " << term_name(c.index);
    }
    // Phase: knights and bishops 1, rooks 2, queens 4, at most full.
    const struct {
        const char *fen;
        int phase;
    } phases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", PHASE_FULL},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 0},
        {"3qk3/8/8/8/8/8/8/R3KB2 w - - 0 1", 7},
        {"qqqqk3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1", PHASE_FULL},
    };
    for (const auto &p : phases) {
        set_fen(p.fen);
        tuned_trace trace;
        evaluate_tuned_traced(trace);
        EXPECT_EQ(trace.phase, p.phase) << p.fen;
    }
}

// The table in the source was fitted for the terms as they are laid out now.
TEST(eval_tuned, weight_table_fits_the_layout)
{
    EXPECT_EQ(tuned_weights_written_for, term::COUNT) << "fit the weights again (scripts/tune.sh)";
}

// The held-out share is whole runs of consecutive positions, each position
// on one side only, the same for the same seed.
TEST(eval_tuned, held_out_positions_come_in_whole_runs)
{
    tuning_set all;
    all.first.push_back(0);
    const size_t n = 20 * HELD_OUT_RUN + 500;
    for (size_t i = 0; i < n; i++) {
        all.entries.push_back({0, static_cast<int16_t>(i % 1000)});
        all.first.push_back(static_cast<uint32_t>(all.entries.size()));
        all.phase.push_back(0);
        all.label.push_back(static_cast<float>(i));  // the position's number
        all.hand_set.push_back(0);
    }
    tuning_set train, test, again_train, again_test;
    split_set(all, 0.1, 7, train, test);
    split_set(all, 0.1, 7, again_train, again_test);
    EXPECT_EQ(test.label, again_test.label);
    EXPECT_EQ(train.size() + test.size(), n);
    std::vector<int> held_in_run(n / HELD_OUT_RUN + 1, 0);
    for (size_t i = 0; i < test.size(); i++) {
        const size_t number = static_cast<size_t>(test.label[i]);
        held_in_run[number / HELD_OUT_RUN]++;
        EXPECT_EQ(test.entries[test.first[i]].coefficient, static_cast<int16_t>(number % 1000));
    }
    int runs = 0;
    for (size_t r = 0; r < held_in_run.size(); r++) {
        const int whole = static_cast<int>(std::min(HELD_OUT_RUN, n - r * HELD_OUT_RUN));
        EXPECT_TRUE(held_in_run[r] == 0 || held_in_run[r] == whole) << "run " << r;
        runs += held_in_run[r] != 0;
    }
    EXPECT_EQ(runs, 2);  // a tenth of 21 runs
}

TEST(eval_tuned, data_lines_are_read_in_every_form)
{
    label_rule rule;
    rule.result_weight = 0.25;
    const struct {
        const char *line;
        bool ok;
        const char *fen;
        double label;
    } cases[] = {
        {"8/8/8/8/8/8/8/K6k w - - 0 1;0.73", true, "8/8/8/8/8/8/8/K6k w - - 0 1", 0.73},
        // 0.25 of the result 1, 0.75 of the score 0 (one half).
        {"8/8/8/8/8/8/8/K6k w - - 0 1;1;0", true, "8/8/8/8/8/8/8/K6k w - - 0 1", 0.625},
        {"8/8/8/8/8/8/8/K6k w - - 0 1;0;400", true, "8/8/8/8/8/8/8/K6k w - - 0 1", 0.75 * 10.0 / 11.0},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 [0.5]", true, "8/8/8/8/8/8/8/K6k w - - 0 1", 0.5},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 [0-1]", true, "8/8/8/8/8/8/8/K6k w - - 0 1", 0.0},
        {"8/8/8/8/8/8/8/K6k w - - 0 1 [1-0]", true, "8/8/8/8/8/8/8/K6k w - - 0 1", 1.0},
        {"8/8/8/8/8/8/8/K6k w - - 0 1", false, "", 0},
        {"8/8/8/8/8/8/8/K6k w - - 0 1;", false, "", 0},
    };
    for (const auto &c : cases) {
        std::string fen;
        double label = -1;
        EXPECT_EQ(parse_line(c.line, rule, fen, label), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(fen, c.fen) << c.line;
        EXPECT_NEAR(label, c.label, 1e-9) << c.line;
    }
}

// tests/unit/data/material_model.txt: 400 positions labelled
// 1 / (1 + 10^(-E / 400)), E the tapered material (integer-truncated) of
// pawn (80, 120), knight (300, 280), bishop (320, 300), rook (450, 540) and
// queen (950, 900). Fitting the material weights alone from 100 each
// finds those values again.
TEST(eval_tuned, tuner_recovers_the_weights_of_a_known_model)
{
    const tuning_set set = load_tuning_set(QUELMAR_TEST_DATA "/material_model.txt", label_rule{}, 2, 0);
    ASSERT_EQ(set.size(), 400u);
    real_weights w{std::vector<double>(term::COUNT, 0.0), std::vector<double>(term::COUNT, 0.0)};
    for (int kind : {QUEEN, BISHOP, KNIGHT, ROOK, PAWN})
        w.mg[term::MATERIAL + kind_index(kind)] = w.eg[term::MATERIAL + kind_index(kind)] = 100;
    const double before = loss_of_weights(set, w, 1.0, 1);
    fit_options options;
    options.epochs = 3000;
    options.rate = 5;
    options.threads = 1;
    options.free_groups = {"material"};
    options.report_every = 0;
    fit(set, w, 1.0, options);
    const struct {
        int kind, mg, eg;
    } truth[] = {{PAWN, 80, 120}, {KNIGHT, 300, 280}, {BISHOP, 320, 300}, {ROOK, 450, 540}, {QUEEN, 950, 900}};
    for (const auto &t : truth) {
        EXPECT_NEAR(w.mg[term::MATERIAL + kind_index(t.kind)], t.mg, 6) << "kind " << t.kind;
        EXPECT_NEAR(w.eg[term::MATERIAL + kind_index(t.kind)], t.eg, 6) << "kind " << t.kind;
    }
    EXPECT_LT(loss_of_weights(set, w, 1.0, 1), before / 100);
    // Groups left out of the fit keep their weights.
    EXPECT_EQ(w.mg[term::TEMPO], 0);
    EXPECT_EQ(w.mg[term::PIECE_SQUARE + 100], 0);
}
