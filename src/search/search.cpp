#include "search/search.h"

#include <algorithm>
#include <random>

#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "book/book.h"
#include "search/alphabeta.h"
#include "search/poll.h"
#include "search/searchline.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

constexpr int ASPIRATION = 50;

move best_move;
move ponder_move;
int search_active;
void (*on_iteration)(int depth, int score, int line);
__thread const search_limits *active_limits;

// A mate in at most limits.mate moves for the side to move.
static bool mate_limit_reached(const search_limits &limits, int score)
{
    return limits.mate != 0 && score > MATE_SCORE_BOUND && (INFINITE_SCORE + 1 - score) / 2 <= limits.mate;
}

// The lines of a search that reports several. The main thread alone
// searches and keeps them.
struct root_line {
    int score;
    int length;  // 0: the root's search gave no move, and moves[0] is no_move
    move moves[MAX_PLY];
};
// The last completed depth's lines, best first (with a depth cut short
// by a stop, its completed lines first): they start the next depth's, and
// the first is played.
static root_line lines[MULTIPV_MAX];
static int line_count;
// The depth being searched: its completed lines, in the order searched.
static root_line depth_lines[MULTIPV_MAX];
static int depth_line_count;

// Draws the moves played below the best one at a weaker level.
static std::mt19937 level_random(std::random_device{}());

struct search_answer {
    move best;
    move reply;
};

// What every thread's search starts from: no nodes, no line, no ordering
// history.
static void start_deepening()
{
    ply = 0;
    nodes = 0;
    next_poll = 0;
    stop_search = false;
    std::fill_n(&pv[0][0], MAX_PLY * MAX_PLY, move{});
    std::fill_n(&history[0][0], 64 * 64, 0);
    std::fill_n(killer1, MAX_PLY, move{});
    std::fill_n(killer2, MAX_PLY, move{});
    update_material();
}

// One search of the root at depth d: in an aspiration window around the
// previous score, widened on the side it fails, or with no window.
static int search_root(int d, int previous, bool windowed)
{
    if (!windowed)
        return alphabeta(d, -INFINITE_SCORE, INFINITE_SCORE, true);
    int a = previous - ASPIRATION, b = previous + ASPIRATION;
    int v = alphabeta(d, a, b, true);
    if ((v <= a || v >= b) && !stop_search) {
        if (v <= a) {
            a = -INFINITE_SCORE;
            b = v + 1;
        } else {
            a = v - 1;
            b = INFINITE_SCORE;
        }
        v = alphabeta(d, a, b, true);
        if ((v <= a || v >= b) && !stop_search)
            v = alphabeta(d, -INFINITE_SCORE, INFINITE_SCORE, true);
    }
    return v;
}

// Iterative deepening of one line from first_depth; the main thread
// reports each iteration.
static search_answer deepen(const search_limits &limits, int first_depth, bool report)
{
    start_deepening();
    const int last = limits.depth * ONE_PLY;
    int previous = 0;
    for (int d = first_depth; d <= last; d += ONE_PLY) {
        follow_pv = true;
        root_depth = d / ONE_PLY;
        const move line0 = pv[0][0], line1 = pv[0][1];
        const int v = search_root(d, previous, d != first_depth);
        if (report && on_iteration != nullptr)
            on_iteration(d, v, 0);
        previous = v;
        if (stop_search)
            return {line0, line1};
        if (mate_limit_reached(limits, v))
            break;
    }
    return {pv[0][0], pv[0][1]};
}

// A helper thread's search: every other helper one ply ahead of the main
// thread, so that the threads do not all walk the same tree in step.
static void helper_search(const search_limits &limits, int number)
{
    active_limits = &limits;
    deepen(limits, ONE_PLY * (1 + number % 2), false);
}

// The legal root moves the limits let the search play.
static int searchable_root_moves(const search_limits &limits)
{
    int count = 0;
    gen_all_moves();
    for (int i = first_move[0]; i < first_move[1]; i++) {
        const move m = move_stack[i];
        bool allowed = limits.root_move_count == 0;
        for (int j = 0; j < limits.root_move_count && !allowed; j++)
            allowed = same_move(m, limits.root_moves[j]) && m.promote == limits.root_moves[j].promote;
        if (allowed && make_move(m)) {
            unmake_move();
            count++;
        }
    }
    return count;
}

static bool scores_higher(const root_line &a, const root_line &b) { return a.score > b.score; }

// Reports the completed lines of depth d, best first: each is the
// thinking line of pv[0] in turn.
static void report_depth_lines(int d)
{
    for (int k = 0; k < depth_line_count && on_iteration != nullptr; k++) {
        const root_line &line = depth_lines[k];
        for (int j = 0; j < line.length; j++)
            pv[0][j] = line.moves[j];
        pv_length[0] = line.length;
        on_iteration(d, line.score, k + 1);
    }
}

// A stop cut the depth short after some of its lines: they come first,
// then the last depth's lines of the other root moves, as many as were
// wanted.
static void keep_cut_short_depth(int wanted)
{
    root_line kept[MULTIPV_MAX];
    int count = 0;
    for (int k = 0; k < depth_line_count; k++)
        kept[count++] = depth_lines[k];
    for (int k = 0; k < line_count && count < wanted; k++) {
        bool searched = false;
        for (int j = 0; j < depth_line_count && !searched; j++)
            searched = same_move(lines[k].moves[0], depth_lines[j].moves[0]) &&
                       lines[k].moves[0].promote == depth_lines[j].moves[0].promote;
        if (!searched)
            kept[count++] = lines[k];
    }
    std::copy(kept, kept + count, lines);
    line_count = count;
}

// Iterative deepening of several lines: each depth searches the root once
// per line, leaving out the moves of the lines before it, each line's
// search starting from the last depth's line of that rank. A line searched
// later may score above an earlier one (the search is not exact), so the
// depth's lines are sorted, best first, before they are reported and
// played.
static search_answer deepen_lines(const search_limits &limits)
{
    start_deepening();
    // With too little material to mate the root's search gives no move:
    // one line says so.
    const int w = side_index(WHITE), b = side_index(BLACK);
    const bool drawn =
        insufficient_material(material.pieces[w], material.pieces[b], material.pawns[w], material.pawns[b]);
    const int searchable = drawn ? 1 : searchable_root_moves(limits);
    const int wanted = limits.multipv < searchable ? limits.multipv : searchable;
    const int last = limits.depth * ONE_PLY;
    line_count = depth_line_count = 0;
    if (wanted == 0)
        return {no_move, no_move};
    for (int d = ONE_PLY; d <= last; d += ONE_PLY) {
        root_depth = d / ONE_PLY;
        depth_line_count = 0;
        for (int k = 0; k < wanted; k++) {
            const bool has_line = k < line_count;
            if (has_line) {
                for (int j = 0; j < lines[k].length; j++)
                    pv[0][j] = lines[k].moves[j];
                pv_length[0] = lines[k].length;
            }
            follow_pv = has_line;
            reported_root_count = k;
            const int v = search_root(d, has_line ? lines[k].score : 0, has_line);
            reported_root_count = 0;
            if (stop_search)
                break;
            root_line &line = depth_lines[k];
            line.score = v;
            line.length = pv_length[0];
            for (int j = 0; j < line.length; j++)
                line.moves[j] = pv[0][j];
            if (line.length == 0)
                line.moves[0] = no_move;
            reported_root_moves[k] = line.moves[0];
            depth_line_count = k + 1;
        }
        std::stable_sort(depth_lines, depth_lines + depth_line_count, scores_higher);
        report_depth_lines(d);
        if (stop_search) {
            keep_cut_short_depth(wanted);
            break;
        }
        std::copy(depth_lines, depth_lines + depth_line_count, lines);
        line_count = depth_line_count;
        // The root's table entry keeps the best line, which the other
        // lines' searches have overwritten.
        if (lines[0].length > 0)
            tt_store(d, lines[0].score, TT_BOUND_EXACT, lines[0].moves[0]);
        if (mate_limit_reached(limits, lines[0].score))
            break;
    }
    if (line_count == 0 || lines[0].length == 0)
        return {no_move, no_move};
    return {lines[0].moves[0], lines[0].length > 1 ? lines[0].moves[1] : no_move};
}

// A weaker level plays a line other than the best now and then: one within
// the margin, drawn with a weight that falls with its loss. A mate found
// for either side is always played as the best line has it.
static void pick_within_margin(int margin)
{
    if (line_count < 2 || lines[0].score > MATE_SCORE_BOUND || lines[0].score < -MATE_SCORE_BOUND)
        return;
    int weights[MULTIPV_MAX];
    int total = 0;
    for (int k = 0; k < line_count; k++) {
        const int loss = lines[0].score - lines[k].score;
        weights[k] = loss <= margin ? margin + 1 - loss : 0;
        total += weights[k];
    }
    int draw = static_cast<int>(level_random() % static_cast<unsigned>(total));
    int k = 0;
    while (draw >= weights[k]) {
        draw -= weights[k];
        k++;
    }
    best_move = lines[k].moves[0];
    ponder_move = lines[k].length > 1 ? lines[k].moves[1] : no_move;
}

bool search(const search_limits &limits)
{
    set_deadline(limits.budget_ms);
    if (limits.book && book_move(&best_move))
        return true;
    const search_limits *outer = active_limits;
    active_limits = &limits;
    search_active++;
    start_helpers(limits.threads, limits, helper_search);
    const search_answer answer = limits.multipv > 1 ? deepen_lines(limits) : deepen(limits, ONE_PLY, true);
    stop_helpers();
    best_move = answer.best;
    ponder_move = answer.reply;
    if (limits.multipv > 1 && limits.pick_margin > 0)
        pick_within_margin(limits.pick_margin);
    search_active--;
    active_limits = outer;
    return false;
}

move best_move_so_far()
{
    // A depth's first line searches every root move, as a single line does.
    if (active_limits->multipv == 1 || depth_line_count == 0)
        return pv[0][0];
    const root_line *best = &depth_lines[0];
    for (int k = 1; k < depth_line_count; k++) {
        if (depth_lines[k].score > best->score)
            best = &depth_lines[k];
    }
    return best->moves[0];
}

long long searched_nodes() { return nodes + helper_nodes(); }

bool search_has_own_end()
{
    return active_limits->depth < FULL_DEPTH || active_limits->nodes != 0 ||
           static_cast<uint32_t>(stop_time - start_time) < UNBOUNDED_BUDGET_MS;
}
