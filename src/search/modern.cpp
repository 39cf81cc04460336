#include "search/modern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "eval/tuned.h"
#include "search/alphabeta.h"
#include "search/clock.h"
#include "search/poll.h"
#include "search/repetition.h"
#include "search/searchline.h"
#include "search/see.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

// Ordering bands, highest first; every score stays positive, which
// pick_best_move needs.
constexpr int ORDER_TABLE_MOVE = 1 << 30;
constexpr int ORDER_GOOD_CAPTURE = 1 << 28;
constexpr int ORDER_KILLER1 = (1 << 27) + 2;
constexpr int ORDER_KILLER2 = (1 << 27) + 1;
constexpr int ORDER_COUNTER = 1 << 27;
constexpr int ORDER_QUIET = 1 << 24;
constexpr int ORDER_BAD_CAPTURE = 1 << 12;

constexpr int HISTORY_MAX = 16384;
// The clock: the soft limit shares the time left among this many moves,
// and a new depth starts only before this share of the soft limit is spent
// (the next depth takes about as long as all those before it).
constexpr int CLOCK_MOVES = 20;
constexpr int NEW_DEPTH_PERCENT = 60;
constexpr int QUIETS_KEPT = 64;

// The per-thread state of the modern search, in one record.
struct modern_state {
    int16_t history[2][64][64];           // [side][from][to] of quiet moves
    int16_t follow[13][64][13][64];       // [piece, to] of the move one ply back, then of this move
    int16_t follow2[13][64][13][64];      // the same from two plies back
    move counter[13][64];                 // the refutation of the move [piece, to]
    move killers[MAX_PLY + 1][2];
    int static_eval[MAX_PLY + 1];
    int moved_piece[MAX_PLY + 1];         // code of the piece that moved to reach ply + 1; 0: none
    int moved_to[MAX_PLY + 1];
    int stable_depths;                    // depths in a row with the same best move
    move last_best;
};
static thread_local std::unique_ptr<modern_state> state_of_thread;
static __thread modern_state *st;

// Reductions by depth and move number, made once.
struct reduction_table {
    int8_t r[64][64];
};
static const reduction_table reductions = [] {
    reduction_table t{};
    for (int d = 1; d < 64; d++)
        for (int n = 1; n < 64; n++)
            t.r[d][n] = static_cast<int8_t>(0.75 + std::log(d) * std::log(n) / 2.25);
    return t;
}();

void start_modern_search()
{
    if (!state_of_thread)
        state_of_thread = std::make_unique<modern_state>();
    st = state_of_thread.get();
    std::fill_n(&st->history[0][0][0], 2 * 64 * 64, int16_t{0});
    std::fill_n(&st->follow[0][0][0][0], 13 * 64 * 13 * 64, int16_t{0});
    std::fill_n(&st->follow2[0][0][0][0], 13 * 64 * 13 * 64, int16_t{0});
    std::fill_n(&st->counter[0][0], 13 * 64, move{-1, -1, 0, 0});
    std::fill_n(&st->killers[0][0], (MAX_PLY + 1) * 2, move{-1, -1, 0, 0});
    std::fill_n(st->moved_piece, MAX_PLY + 1, 0);
    std::fill_n(st->moved_to, MAX_PLY + 1, 0);
    st->stable_depths = 0;
    st->last_best = {-1, -1, 0, 0};
}

static inline bool is_mate_score(int v) { return v > MATE_SCORE_BOUND || v < -MATE_SCORE_BOUND; }

static inline bool has_pieces(int side) { return pos.material.pieces[side_index(side)] > 0; }

// A history entry moves towards the bonus's sign, less the nearer it is to
// its bound, so that it stays within +-HISTORY_MAX.
static inline void add_bonus(int16_t &entry, int bonus)
{
    entry = static_cast<int16_t>(entry + bonus - entry * std::abs(bonus) / HISTORY_MAX);
}

static inline int16_t *follow_entry(int16_t (&table)[13][64][13][64], int back, int piece, int to)
{
    const int p = pos.ply - back;
    if (p < 0 || st->moved_piece[p] == 0)
        return nullptr;
    return &table[st->moved_piece[p] + 6][st->moved_to[p]][piece + 6][to];
}

static int quiet_history(const move &m)
{
    const int piece = pos.board[m.from];
    int h = st->history[side_index(pos.side_to_move)][m.from][m.to];
    if (const int16_t *f = follow_entry(st->follow, 1, piece, m.to))
        h += *f;
    if (const int16_t *f = follow_entry(st->follow2, 2, piece, m.to))
        h += *f;
    return h;
}

static void credit_quiet(const move &m, int bonus)
{
    const int piece = pos.board[m.from];
    add_bonus(st->history[side_index(pos.side_to_move)][m.from][m.to], bonus);
    if (int16_t *f = follow_entry(st->follow, 1, piece, m.to))
        add_bonus(*f, bonus);
    if (int16_t *f = follow_entry(st->follow2, 2, piece, m.to))
        add_bonus(*f, bonus);
}

static inline move counter_move()
{
    if (pos.ply == 0 || st->moved_piece[pos.ply - 1] == 0)
        return {-1, -1, 0, 0};
    return st->counter[st->moved_piece[pos.ply - 1] + 6][st->moved_to[pos.ply - 1]];
}

// Scores the moves of the current ply for the search.
static void order_moves(const move &table_move)
{
    const move counter = counter_move();
    const move *killers = st->killers[pos.ply];
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        move &m = pos.move_stack[i];
        int score;
        if (same_move(m, table_move) && (table_move.promote == 0 || m.promote == table_move.promote)) {
            score = ORDER_TABLE_MOVE;
        } else if (is_capture_move(m) || m.promote != 0) {
            const int victim = is_capture_move(m) ? piece_value[std::abs(pos.board[m.to])] : 0;
            const int mvv = (pos.board[m.to] == 0 && victim == 0 && is_capture_move(m) ? 100 : victim) * 16 -
                            std::abs(pos.board[m.from]);
            const int promo = m.promote != 0 ? piece_value[std::abs(m.promote)] * 4 : 0;
            const bool good = static_exchange(m) >= 0;
            score = (good ? ORDER_GOOD_CAPTURE : ORDER_BAD_CAPTURE) + mvv + promo + 100;
        } else if (same_move(m, killers[0])) {
            score = ORDER_KILLER1;
        } else if (same_move(m, killers[1])) {
            score = ORDER_KILLER2;
        } else if (same_move(m, counter)) {
            score = ORDER_COUNTER;
        } else {
            score = ORDER_QUIET + quiet_history(m);
        }
        m.score = score;
    }
}

// The table's entry for the position, when it has one.
static bool probe_table(tt_fields *e)
{
    if (!tt_read(static_cast<int>(tt_slot(pos.position_key)), pos.position_key, e))
        return false;
    if (e->value > MATE_SCORE_BOUND)
        e->value -= pos.ply;
    else if (e->value < -MATE_SCORE_BOUND)
        e->value += pos.ply;
    return true;
}

static inline bool bound_cuts(const tt_fields &e, int alpha, int beta)
{
    return e.bound == TT_BOUND_EXACT || (e.bound == TT_BOUND_LOWER && e.value >= beta) ||
           (e.bound == TT_BOUND_UPPER && e.value <= alpha);
}

// A node here costs several of the classic search's: the clock and the
// input are looked at every 256 nodes, not 1024, so that a deadline is met
// as closely.
constexpr long long MODERN_POLL_MASK = 255;

static inline bool polled_stop()
{
    if (sl.nodes < sl.next_poll)
        return false;
    if (poll_input_and_clock()) {
        sl.stop_search = true;
        return true;
    }
    sl.next_poll = std::min(sl.next_poll, (sl.nodes | MODERN_POLL_MASK) + 1);
    return false;
}

static inline void note_move(const move &m)
{
    st->moved_piece[pos.ply] = pos.board[m.from];
    st->moved_to[pos.ply] = m.to;
}

static int quiesce(int alpha, int beta)
{
    if (polled_stop())
        return 0;
    sl.nodes++;
    sl.pv_length[pos.ply] = pos.ply;
    if (pos.ply > sl.seldepth)
        sl.seldepth = pos.ply;
    if (pos.ply >= MAX_PLY - 1 || pos.hply >= UNDO_STACK_SIZE - 1)
        return evaluate_tuned();

    const bool pv_node = beta - alpha > 1;
    tt_fields e;
    const bool hit = probe_table(&e);
    if (hit && !pv_node && bound_cuts(e, alpha, beta))
        return e.value;
    const move table_move = hit ? move{e.from, e.to, 0, 0} : move{-1, -1, 0, 0};

    const bool check = in_check(pos.side_to_move);
    int best = -INFINITE_SCORE + pos.ply;
    int stand = 0;
    if (!check) {
        stand = evaluate_tuned();
        if (stand >= beta)
            return stand;
        alpha = std::max(alpha, stand);
        best = stand;
        gen_quiesce_moves();
    } else {
        gen_all_moves();
    }
    order_moves(table_move);
    const int entry_alpha = alpha;
    move best_move_here = {-1, -1, 0, 0};
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        const move m = pick_best_move(i, pos.first_move[pos.ply + 1]);
        if (!check) {
            if (m.promote != 0 && m.promote != QUEEN && m.promote != -QUEEN)
                continue;
            // Captures that cannot lift the score to alpha, and losing ones.
            const int victim = pos.board[m.to] != 0 ? piece_value[std::abs(pos.board[m.to])] : piece_value[PAWN];
            if (m.promote == 0 && stand + victim + 200 <= alpha)
                continue;
            if (m.score < ORDER_GOOD_CAPTURE)
                continue;
        }
        note_move(m);
        if (!make_move(m))
            continue;
        tt_prefetch(pos.position_key);
        const int v = -quiesce(-beta, -alpha);
        unmake_move();
        if (sl.stop_search)
            return 0;
        if (v > best) {
            best = v;
            if (v > alpha) {
                best_move_here = m;
                update_pv(m);
                if (v >= beta) {
                    tt_store(0, v, TT_BOUND_LOWER, m);
                    return v;
                }
                alpha = v;
            }
        }
    }
    tt_store(0, best, alpha > entry_alpha ? TT_BOUND_EXACT : TT_BOUND_UPPER, best_move_here);
    return best;
}

static void reward_cutoff(const move &m, int depth, const move *quiets, int quiet_count)
{
    const int bonus = std::min(depth * depth * 16, 1600);
    credit_quiet(m, bonus);
    for (int j = 0; j < quiet_count; j++)
        credit_quiet(quiets[j], -bonus);
    move *k = st->killers[pos.ply];
    if (!same_move(k[0], m)) {
        k[1] = k[0];
        k[0] = m;
    }
    if (pos.ply > 0 && st->moved_piece[pos.ply - 1] != 0)
        st->counter[st->moved_piece[pos.ply - 1] + 6][st->moved_to[pos.ply - 1]] = m;
}

// Depth in plies; fail-soft.
static int search_node(int depth, int alpha, int beta, bool null_ok)
{
    if (polled_stop())
        return 0;
    if (depth <= 0)
        return quiesce(alpha, beta);
    sl.nodes++;
    if (pos.ply > sl.seldepth)
        sl.seldepth = pos.ply;
    const bool root = pos.ply == 0;
    const bool pv_node = beta - alpha > 1;
    // The line the root's search starts from: pv[0] holds it now.
    const move line_move = root && sl.pv_length[0] > 0 && sl.pv[0][0].from != sl.pv[0][0].to ? sl.pv[0][0] : move{-1, -1, 0, 0};
    sl.pv_length[pos.ply] = pos.ply;

    if (!root) {
        if (repetitions() != 0 || pos.fifty >= 100)
            return 0;
        const int w = side_index(WHITE), b = side_index(BLACK);
        if (insufficient_material(pos.material.pieces[w], pos.material.pieces[b], pos.material.pawns[w], pos.material.pawns[b]))
            return 0;
        if (pos.ply >= MAX_PLY - 1 || pos.hply >= UNDO_STACK_SIZE - 1)
            return evaluate_tuned();
        // No line from here can mate sooner than one already found.
        alpha = std::max(alpha, pos.ply - INFINITE_SCORE);
        beta = std::min(beta, INFINITE_SCORE - pos.ply - 1);
        if (alpha >= beta)
            return alpha;
    }

    tt_fields e;
    const bool hit = probe_table(&e);
    move table_move = hit ? move{e.from, e.to, 0, 0} : move{-1, -1, 0, 0};
    if (root && line_move.from != -1)
        table_move = line_move;
    if (hit && !pv_node && e.depth >= depth * ONE_PLY && bound_cuts(e, alpha, beta))
        return e.value;

    const bool check = in_check(pos.side_to_move);
    int eval = -INFINITE_SCORE;
    if (!check) {
        eval = evaluate_tuned();
        // A bound of the table that lies on the right side of the static
        // score is the better guess.
        if (hit && !is_mate_score(e.value) &&
            (e.bound == TT_BOUND_EXACT || (e.bound == TT_BOUND_LOWER ? e.value > eval : e.value < eval)))
            eval = e.value;
    }
    const bool improving = !check && pos.ply >= 2 && eval > st->static_eval[pos.ply - 2];

    if (!pv_node && !check && !root) {
        // Reverse futility: far enough above beta to stand.
        if (depth <= 8 && eval - 75 * (depth - improving) >= beta && !is_mate_score(beta))
            return eval;
        // Null move.
        if (null_ok && depth >= 3 && eval >= beta && has_pieces(pos.side_to_move)) {
            const int R = 3 + depth / 4 + std::min((eval - beta) / 200, 3);
            st->moved_piece[pos.ply] = 0;
            const null_move_record passed = make_null_move();
            const int v = -search_node(depth - 1 - R, -beta, -beta + 1, false);
            unmake_null_move(passed);
            sl.pv_length[pos.ply] = pos.ply;
            if (sl.stop_search)
                return 0;
            if (v >= beta)
                return is_mate_score(v) ? beta : v;
        }
    }
    st->static_eval[pos.ply] = check ? (pos.ply >= 2 ? st->static_eval[pos.ply - 2] : 0) : eval;

    // A node the table knows nothing of is searched a ply shallower.
    if (depth >= 4 && table_move.from == -1)
        depth--;

    gen_all_moves();
    if (root && (sl.root_left_out.only_count != 0 || sl.root_left_out.searched_count != 0))
        leave_out_root_moves();
    order_moves(table_move);
    if (pos.ply + 1 <= MAX_PLY)
        st->killers[pos.ply + 1][0] = st->killers[pos.ply + 1][1] = {-1, -1, 0, 0};

    const int entry_alpha = alpha;
    int best = -INFINITE_SCORE;
    move best_here = {-1, -1, 0, 0};
    int legal = 0;
    move quiets[QUIETS_KEPT];
    int quiet_count = 0;     // quiet moves tried, pruned or searched
    int searched_quiets = 0; // those searched, kept in quiets
    bool late_quiets = false;
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        const move m = pick_best_move(i, pos.first_move[pos.ply + 1]);
        const bool quiet = !is_capture_move(m) && m.promote == 0;
        // Quiet moves that can wait: late ones at shallow depth, and those
        // that leave the score far below alpha. Whether a move gives check,
        // which keeps it, is known once it is made.
        bool prunable = false;
        if (!root && best > -MATE_SCORE_BOUND && has_pieces(pos.side_to_move)) {
            if (quiet) {
                if (!pv_node && !check && depth <= 8 && quiet_count >= (3 + depth * depth) / (2 - improving))
                    late_quiets = true;
                prunable = late_quiets || (!pv_node && !check && depth <= 8 && eval + 90 + 100 * depth <= alpha);
                if (!prunable && depth <= 8 && static_exchange(m) < -60 * depth)
                    prunable = true;
            } else if (depth <= 6 && m.score < ORDER_GOOD_CAPTURE && static_exchange(m) < -100 * depth) {
                continue;
            }
        }
        note_move(m);
        if (!make_move(m))
            continue;
        // The child's table entry is asked for while the check is tested.
        tt_prefetch(pos.position_key);
        const bool gives_check = in_check(pos.side_to_move);
        if (prunable && !gives_check) {
            unmake_move();
            quiet_count++;
            continue;
        }
        legal++;
        const int extension = gives_check && pos.ply <= 2 * sl.root_depth ? 1 : 0;
        const int new_depth = depth - 1 + extension;
        int v;
        if (legal == 1) {
            v = -search_node(new_depth, -beta, -alpha, true);
        } else {
            int r = 0;
            if (depth >= 3 && legal > 1 + (root ? 1 : 0) && (quiet || m.score < ORDER_GOOD_CAPTURE)) {
                r = reductions.r[std::min(depth, 63)][std::min(legal, 63)];
                r += !pv_node;
                r += !improving;
                r -= gives_check;
                if (quiet) {
                    if (m.score >= ORDER_COUNTER)
                        r--;
                    else
                        r -= (m.score - ORDER_QUIET) / 8192;
                }
                r = std::clamp(r, 0, new_depth - 1);
            }
            v = -search_node(new_depth - r, -alpha - 1, -alpha, true);
            if (v > alpha && r > 0)
                v = -search_node(new_depth, -alpha - 1, -alpha, true);
            // A line of the principal variation is searched in the full
            // window, so that the line it reports is searched too.
            if (v > alpha && pv_node)
                v = -search_node(new_depth, -beta, -alpha, true);
        }
        unmake_move();
        if (sl.stop_search)
            return 0;
        if (v > best) {
            best = v;
            if (v > alpha) {
                best_here = m;
                if (pv_node)
                    update_pv(m);
                if (v >= beta) {
                    if (quiet)
                        reward_cutoff(m, depth, quiets, searched_quiets);
                    tt_store(depth * ONE_PLY, v, TT_BOUND_LOWER, m);
                    return v;
                }
                alpha = v;
            }
        }
        if (quiet) {
            if (searched_quiets < QUIETS_KEPT)
                quiets[searched_quiets++] = m;
            quiet_count++;
        }
    }

    if (legal == 0)
        return check ? pos.ply - INFINITE_SCORE : 0;
    tt_store(depth * ONE_PLY, best, alpha > entry_alpha ? TT_BOUND_EXACT : TT_BOUND_UPPER, best_here);
    return best;
}

int modern_root_search(int d, int previous, bool windowed)
{
    const int depth = d / ONE_PLY;
    if (!windowed || depth < 4 || is_mate_score(previous))
        return search_node(depth, -INFINITE_SCORE, INFINITE_SCORE, false);
    int delta = 20;
    int alpha = std::max(previous - delta, -INFINITE_SCORE);
    int beta = std::min(previous + delta, INFINITE_SCORE);
    // The line searched first stays in pv[0] between the tries.
    move line[MAX_PLY];
    const int line_length = sl.pv_length[0];
    std::copy_n(sl.pv[0], line_length, line);
    for (;;) {
        const int v = search_node(depth, alpha, beta, false);
        if (sl.stop_search || (v > alpha && v < beta))
            return v;
        if (v <= alpha) {
            beta = (alpha + beta) / 2;
            alpha = std::max(v - delta, -INFINITE_SCORE);
            std::copy_n(line, line_length, sl.pv[0]);
            sl.pv_length[0] = line_length;
        } else {
            beta = std::min(v + delta, INFINITE_SCORE);
        }
        delta += delta / 2;
        if (delta > 1000) {
            alpha = -INFINITE_SCORE;
            beta = INFINITE_SCORE;
        }
    }
}

bool modern_time_to_stop(const search_limits &limits, const move &best, int depth)
{
    if (limits.soft_ms == 0 || static_cast<uint32_t>(stop_time - start_time) >= UNBOUNDED_BUDGET_MS)
        return false;
    if (same_move(best, st->last_best))
        st->stable_depths++;
    else
        st->stable_depths = 0;
    st->last_best = best;
    if (depth < 4)
        return false;
    // A best move that has just changed earns more time, a settled one less.
    static constexpr int percent[4] = {140, 110, 90, 70};
    const long long soft = limits.soft_ms * percent[std::min(st->stable_depths, 3)] / 100;
    return static_cast<long long>(now_ms() - start_time) >= soft * NEW_DEPTH_PERCENT / 100;
}

modern_budget plan_modern_move(long long time_left_ms, long long increment_ms, int moves_to_go, int overhead_ms)
{
    const long long usable = std::max(time_left_ms - overhead_ms, 0LL);
    const int moves = moves_to_go > 0 ? std::min(moves_to_go, CLOCK_MOVES) : CLOCK_MOVES;
    long long soft = usable / moves + increment_ms * 3 / 4;
    long long hard = std::min(soft * 4, usable / 3 + increment_ms / 2);
    // Never more than the clock holds, less its margin, nor under the floor.
    hard = std::min(hard, usable - usable / 10);
    soft = std::min(soft, hard);
    return {std::max(soft, static_cast<long long>(MS_CLOCK_FLOOR_MS)),
            std::max(hard, static_cast<long long>(MS_CLOCK_FLOOR_MS))};
}
