#include "search/search.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <random>
#include <thread>

#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "book/book.h"
#include "search/alphabeta.h"
#include "search/clock.h"
#include "search/modern.h"
#include "search/poll.h"
#include "search/searchline.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "tablebase/gaviota.h"

constexpr int ASPIRATION = 50;

move best_move;
move ponder_move;
int search_active;
void (*on_iteration)(int depth, int score, int line);
void (*on_failed_score)(int depth, int score, score_bound bound, const move *line, int length, int number);

// A mate in at most limits.mate moves for the side to move.
static bool mate_limit_reached(const search_limits &limits, int score)
{
    return limits.mate != 0 && score > MATE_SCORE_BOUND && (INFINITE_SCORE + 1 - score) / 2 <= limits.mate;
}

// Draws the moves played below the best one at a weaker level.
static std::mt19937 level_random(std::random_device{}());

struct search_answer {
    move best;
    move reply;
};

// What every thread's search starts from: no nodes, no line, no ordering
// history, the root moves the limits leave out.
static void start_deepening(const search_limits &limits)
{
    pos.ply = 0;
    sl.nodes = 0;
    sl.next_poll = 0;
    sl.stop_search = false;
    std::fill_n(&sl.pv[0][0], MAX_PLY * MAX_PLY, move{});
    std::fill_n(&sl.history[0][0], 64 * 64, 0);
    std::fill_n(sl.killer1, MAX_PLY, move{});
    std::fill_n(sl.killer2, MAX_PLY, move{});
    update_material();
    sl.root_left_out.only = limits.root_moves;
    sl.root_left_out.only_count = limits.root_move_count;
    sl.root_left_out.searched_count = 0;
    sl.line_count = sl.depth_line_count = 0;
    if (limits.modern)
        start_modern_search();
}

// A root search of depth d, line k of the depth, failed outside its
// window with v: the main thread reports it. Failed high, the root's table
// entry names the move, followed by the reply line its search left; failed
// low, or with the entry taken by another thread, the depth before's line.
static void report_failed_score(int d, int v, score_bound bound, const root_line &before, int k, bool several)
{
    if (on_failed_score == nullptr || sl.helper_number != 0)
        return;
    move line[MAX_PLY];
    int length = 0;
    tt_fields entry;
    if (bound == score_bound::lower && tt_read(static_cast<int>(tt_slot(pos.position_key)), pos.position_key, &entry)) {
        for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
            if (pos.move_stack[i].from == entry.from && pos.move_stack[i].to == entry.to) {
                line[length++] = pos.move_stack[i];
                for (int j = 1; j < sl.pv_length[1]; j++)
                    line[length++] = sl.pv[1][j];
                break;
            }
        }
    }
    if (length == 0) {
        length = before.length;
        std::copy_n(before.moves, length, line);
    }
    on_failed_score(d, v, bound, line, length, several ? k + 1 : 0);
}

// One search of the root at depth d: in an aspiration window around the
// previous score, widened on the side it fails, or with no window.
static int search_root(int d, const root_line *before, int k, bool several)
{
    if (before == nullptr)
        return alphabeta(d, -INFINITE_SCORE, INFINITE_SCORE, true);
    const int previous = before->score;
    int a = previous - ASPIRATION, b = previous + ASPIRATION;
    int v = alphabeta(d, a, b, true);
    if ((v <= a || v >= b) && !sl.stop_search) {
        report_failed_score(d, v, v <= a ? score_bound::upper : score_bound::lower, *before, k, several);
        if (v <= a) {
            a = -INFINITE_SCORE;
            b = v + 1;
        } else {
            a = v - 1;
            b = INFINITE_SCORE;
        }
        v = alphabeta(d, a, b, true);
        if ((v <= a || v >= b) && !sl.stop_search) {
            report_failed_score(d, v, v <= a ? score_bound::upper : score_bound::lower, *before, k, several);
            v = alphabeta(d, -INFINITE_SCORE, INFINITE_SCORE, true);
        }
    }
    return v;
}

// The lines to search of `wanted`: one searches the root whatever it
// holds. Several are at most the legal root moves the search may play, and
// with too little material to mate, where the root's search gives no
// move, one line says so.
static int lines_to_search(int wanted)
{
    if (wanted == 1)
        return 1;
    const int w = side_index(WHITE), b = side_index(BLACK);
    if (insufficient_material(pos.material.pieces[w], pos.material.pieces[b], pos.material.pawns[w], pos.material.pawns[b]))
        return 1;
    int count = 0;
    gen_all_moves();
    for (int i = pos.first_move[0]; i < pos.first_move[1] && count < wanted; i++) {
        if (!left_out_at_root(pos.move_stack[i]) && make_move(pos.move_stack[i])) {
            unmake_move();
            count++;
        }
    }
    return count;
}

// Keeps the line the root's search has left in pv[0] as line k of the
// depth. A single line that ends after its first move keeps, as the
// expected reply, what pv[0] holds behind it from an earlier depth; among
// several lines that comes from another root move's line, so none.
static void keep_depth_line(int k, int score, bool several)
{
    root_line &line = sl.depth_lines[k];
    line.score = score;
    line.length = sl.pv_length[0];
    std::copy_n(sl.pv[0], line.length, line.moves);
    if (line.length == 0)
        line.moves[0] = no_move;
    line.reply = line.length > 1 || !several ? sl.pv[0][1] : no_move;
    sl.root_left_out.searched[k] = line.moves[0];
    sl.depth_line_count = k + 1;
}

static bool scores_higher(const root_line &a, const root_line &b) { return a.score > b.score; }

// Reports the completed lines of depth d, best first: each is the
// thinking line of pv[0] in turn, numbered from 1 when there are several.
static void report_depth_lines(int d, bool several)
{
    for (int k = 0; k < sl.depth_line_count && on_iteration != nullptr; k++) {
        const root_line &line = sl.depth_lines[k];
        std::copy_n(line.moves, line.length, sl.pv[0]);
        sl.pv_length[0] = line.length;
        on_iteration(d, line.score, several ? k + 1 : 0);
    }
}

// A stop cut the depth short after some of its lines: they come first,
// then the last depth's lines of the other root moves, as many as were
// wanted.
static void keep_cut_short_depth(int wanted)
{
    root_line kept[MULTIPV_MAX];
    int count = 0;
    for (int k = 0; k < sl.depth_line_count; k++)
        kept[count++] = sl.depth_lines[k];
    for (int k = 0; k < sl.line_count && count < wanted; k++) {
        if (!is_listed(sl.lines[k].moves[0], sl.root_left_out.searched, sl.depth_line_count))
            kept[count++] = sl.lines[k];
    }
    std::copy(kept, kept + count, sl.lines);
    sl.line_count = count;
}

// Iterative deepening from first_depth of `wanted` lines: each depth
// searches the root once per line, leaving out the moves of the lines
// before it, each line's search starting from the last depth's line of
// that rank. A line searched later may score above an earlier one (the
// search is not exact), so the depth's lines are sorted, best first,
// before they are reported and played. The main thread reports them.
static search_answer deepen(const search_limits &limits, int first_depth, int wanted, bool report)
{
    start_deepening(limits);
    const bool several = wanted > 1;
    wanted = lines_to_search(wanted);
    if (wanted == 0)
        return {no_move, no_move};
    const int last = limits.depth * ONE_PLY;
    for (int d = first_depth; d <= last; d += ONE_PLY) {
        sl.root_depth = d / ONE_PLY;
        sl.depth_line_count = 0;
        sl.seldepth = 0;
        const bool has_lines = d != first_depth;
        for (int k = 0; k < wanted; k++) {
            if (has_lines) {
                std::copy_n(sl.lines[k].moves, sl.lines[k].length, sl.pv[0]);
                sl.pv_length[0] = sl.lines[k].length;
            }
            sl.follow_pv = has_lines;
            sl.root_left_out.searched_count = k;
            const int previous = has_lines ? sl.lines[k].score : 0;
            const int v = limits.modern ? modern_root_search(d, previous, has_lines)
                                        : search_root(d, has_lines ? &sl.lines[k] : nullptr, k, several);
            if (sl.stop_search)
                break;
            keep_depth_line(k, v, several);
        }
        std::stable_sort(sl.depth_lines, sl.depth_lines + sl.depth_line_count, scores_higher);
        if (report)
            report_depth_lines(d, several);
        if (sl.stop_search) {
            keep_cut_short_depth(wanted);
            break;
        }
        std::copy(sl.depth_lines, sl.depth_lines + sl.depth_line_count, sl.lines);
        sl.line_count = sl.depth_line_count;
        // The root's table entry keeps the best line, which the other
        // lines' searches have overwritten.
        if (several && sl.lines[0].length > 0)
            tt_store(d, sl.lines[0].score, TT_BOUND_EXACT, sl.lines[0].moves[0]);
        if (mate_limit_reached(limits, sl.lines[0].score))
            break;
        if (limits.modern && report && modern_time_to_stop(limits, sl.lines[0].moves[0], d / ONE_PLY))
            break;
    }
    if (sl.line_count == 0)
        return {no_move, no_move};
    return {sl.lines[0].moves[0], sl.lines[0].reply};
}

// A helper thread's search: one line, every other helper one ply ahead
// of the main thread, so that the threads do not all walk the same tree
// in step.
static void helper_search(const search_limits &limits, int number)
{
    sl.active_limits = &limits;
    deepen(limits, ONE_PLY * (1 + number % 2), 1, false);
}

// A weaker level judges its lines through a blur: each score gets a
// normal error and the best blurred line is played; now and then it
// blunders, and any of its lines may be played. A mate for the side to move
// within limits.sure_mate moves is always played. Mate scores count as a
// large advantage, so that a long mate may be missed like a person's.
constexpr int LEVEL_SCORE_CAP = 1500;
static void pick_like_a_level(const search_limits &limits)
{
    if (sl.line_count < 2)
        return;
    const int best = sl.lines[0].score;
    if (best > MATE_SCORE_BOUND && (INFINITE_SCORE + 1 - best) / 2 <= limits.sure_mate)
        return;
    int k = 0;
    if (static_cast<int>(level_random() % 100) < limits.blunder_percent) {
        k = static_cast<int>(level_random() % static_cast<unsigned>(sl.line_count));
    } else {
        std::normal_distribution<double> blur(0.0, limits.blur_cp);
        double top = 0;
        for (int j = 0; j < sl.line_count; j++) {
            const int capped = std::max(-LEVEL_SCORE_CAP, std::min(LEVEL_SCORE_CAP, sl.lines[j].score));
            const double seen = capped + blur(level_random);
            if (j == 0 || seen > top) {
                top = seen;
                k = j;
            }
        }
    }
    best_move = sl.lines[k].moves[0];
    ponder_move = sl.lines[k].length > 1 ? sl.lines[k].moves[1] : no_move;
}

// A level that has its move early thinks on until its time is spent, as a
// person would, still answering the commands that may stop it.
static void think_like_a_level(long long think_ms)
{
    const uint32_t until = start_time + static_cast<uint32_t>(think_ms);
    while (!sl.stop_search && !time_is_up() && static_cast<int32_t>(now_ms() - until) < 0) {
        if (on_poll != nullptr)
            on_poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// With the endgame tables holding the root, the root moves that keep its
// result, of those the limits allow: the quickest mates of a won position,
// the draws of a drawn one, the longest defences of a lost one. False,
// *kept untouched, when a move's position is not in the tables.
static bool keep_table_result(const search_limits &limits, search_limits *kept)
{
    move moves[ROOT_MOVES_MAX];
    table_result results[ROOT_MOVES_MAX];
    int count = 0;
    gen_all_moves();
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        const move m = pos.move_stack[i];
        if (limits.root_move_count != 0 && !is_listed(m, limits.root_moves, limits.root_move_count))
            continue;
        if (!make_move(m))
            continue;
        unmake_move();
        if (!probe_after(m, &results[count]))
            return false;
        sl.tbhits++;
        moves[count++] = m;
    }
    if (count == 0)
        return false;
    // The best outcome, and the mate distance that is best for it.
    table_result best = results[0];
    for (int j = 1; j < count; j++) {
        const table_result &r = results[j];
        if (r.outcome > best.outcome || (r.outcome == best.outcome && r.outcome * r.plies < best.outcome * best.plies))
            best = r;
    }
    *kept = limits;
    kept->root_move_count = 0;
    for (int j = 0; j < count; j++) {
        if (results[j].outcome == best.outcome && results[j].plies == best.plies)
            kept->root_moves[kept->root_move_count++] = moves[j];
    }
    return true;
}

bool search(const search_limits &limits)
{
    // The board is the root: the commands play and take back the game's
    // moves with play_game_move and take_back_game_move.
    assert(pos.ply == 0);
    set_deadline(limits.budget_ms);
    if (limits.book && book_move(&best_move))
        return true;
    const search_limits *outer = sl.active_limits;
    search_limits table_limits;
    sl.tbhits = 0;
    const bool kept = table_pieces != 0 && in_tables() && keep_table_result(limits, &table_limits);
    const search_limits &used = kept ? table_limits : limits;
    sl.active_limits = &used;
    search_active++;
    start_helpers(used.threads, used, helper_search);
    const search_answer answer = deepen(used, ONE_PLY, used.multipv, true);
    stop_helpers();
    best_move = answer.best;
    ponder_move = answer.reply;
    // Stopped before its first depth, the search still has the table's word.
    if (kept && is_no_move(best_move) && used.root_move_count != 0)
        best_move = used.root_moves[0];
    if (limits.blur_cp > 0 || limits.blunder_percent > 0)
        pick_like_a_level(limits);
    if (limits.think_ms > 0)
        think_like_a_level(limits.think_ms);
    search_active--;
    sl.active_limits = outer;
    return false;
}

move best_move_so_far()
{
    // A depth's first line searches every root move.
    if (sl.depth_line_count == 0)
        return sl.pv[0][0];
    const root_line *best = &sl.depth_lines[0];
    for (int k = 1; k < sl.depth_line_count; k++) {
        if (sl.depth_lines[k].score > best->score)
            best = &sl.depth_lines[k];
    }
    return best->moves[0];
}

long long searched_nodes() { return sl.nodes + helper_nodes(); }

long long searched_tbhits() { return sl.tbhits + helper_tbhits(); }

bool search_has_own_end()
{
    return sl.active_limits->depth < FULL_DEPTH || sl.active_limits->nodes != 0 ||
           static_cast<uint32_t>(stop_time - start_time) < UNBOUNDED_BUDGET_MS;
}
