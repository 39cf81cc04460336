#include "search/alphabeta.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/limits.h"
#include "search/poll.h"
#include "search/quiesce.h"
#include "search/repetition.h"
#include "search/searchline.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "tablebase/gaviota.h"

void (*on_root_move)(move m, int number);

// Killers and history know a move by the squares its text names
// (written_to): standard chess's castling by the king's move of two files,
// onto an empty square, so that it is quiet; Chess960's lands on its own
// rook and is not.
static inline bool is_quiet(const move &mv, int to)
{
    if (pos.board[to] != 0 || mv.promote != 0)
        return false;
    return !(to == pos.ep_square && std::abs(pos.board[mv.from]) == PAWN);
}

static inline void credit_quiet_move(const move &mv, int to, int depth)
{
    sl.history[mv.from][to] += depth / ONE_PLY;
    if (sl.killer1[pos.ply].from != mv.from || sl.killer1[pos.ply].to != to) {
        sl.killer2[pos.ply] = sl.killer1[pos.ply];
        sl.killer1[pos.ply] = {mv.from, to, 0, mv.score};
    }
}

// A pawn that has just reached its sixth or seventh rank.
static inline bool advanced_pawn_on(int sq)
{
    if (pos.board[sq] == PAWN)
        return sq >= 8 && sq <= 23;
    if (pos.board[sq] == -PAWN)
        return sq >= 40 && sq <= 55;
    return false;
}

int alphabeta(int depth, int alpha, int beta, bool null_ok)
{
    const int entry_alpha = alpha;
    move best = {-1, 0, 0, 0};
    bool raised = false, legal = false;

    if (sl.nodes >= sl.next_poll && poll_input_and_clock()) {
        sl.stop_search = true;
        return 0;
    }

    if (depth <= 0)
        return quiesce(alpha, beta);

    sl.nodes++;
    sl.pv_length[pos.ply] = pos.ply;
    if (pos.ply > sl.seldepth)
        sl.seldepth = pos.ply;

    if (pos.ply != 0 && repetitions() != 0)
        return 0;
    const int w = side_index(WHITE), b = side_index(BLACK);
    if (insufficient_material(pos.material.pieces[w], pos.material.pieces[b], pos.material.pawns[w], pos.material.pawns[b]))
        return 0;

    if (pos.ply >= MAX_PLY - 1 || pos.hply >= UNDO_STACK_SIZE - 1)
        return evaluate();

    // A position of the endgame tables has its exact score: the mate at
    // the table's distance, or the draw. No tables, no probe.
    if (table_pieces != 0 && pos.ply != 0 && in_tables()) {
        table_result known;
        if (probe_table(&known)) {
            sl.tbhits++;
            return known.outcome == 0 ? 0 : known.outcome * (INFINITE_SCORE - pos.ply - known.plies);
        }
    }

    sl.hash_move[pos.ply].from = -1;
    int tt_value = 0;
    switch (tt_probe(depth, alpha, beta, &tt_value)) {
    case tt_probe_result::cut:
        return tt_value;
    case tt_probe_result::no_null:
        null_ok = false;
        break;
    case tt_probe_result::none:
        break;
    }

    const bool check = in_check(pos.side_to_move);
    const int m = pos.material.pieces[side_index(pos.side_to_move)];

    if (pos.ply >= 3 && null_ok && !check && m > 0 && (m > 500 || depth <= 69)) {
        const int R = (depth > 60 && m > 800) ? NULL_REDUCTION_MAX : NULL_REDUCTION_MIN;
        const null_move_record passed = make_null_move();
        const int d = depth - R;
        if (d >= ONE_PLY)
            tt_prefetch(pos.position_key);
        int v;
        if (d >= ONE_PLY)
            v = -alphabeta(d - ONE_PLY, -beta, -beta + 1, false);
        else
            v = -quiesce(-beta, -beta + 1);
        unmake_null_move(passed);
        if (v >= beta)
            return v;
    }

    if (!gen_all_moves(hints_at_ply()))
        sl.follow_pv = false;
    if (pos.ply == 0 && (sl.root_left_out.only_count != 0 || sl.root_left_out.searched_count != 0))
        leave_out_root_moves();

    // The front end may show the root move being searched: the main thread
    // names each legal one, on the board it is played from.
    const bool name_root_moves = pos.ply == 0 && on_root_move != nullptr && sl.helper_number == 0;
    int root_move_number = 0;

    // Past its first move a node is likely to search them all: the next
    // move is then picked before this one is searched (nothing below this
    // ply writes the node's moves, so the order stays the same), and the
    // memory is asked for the table entry of the position it will give.
    move next = {-1, 0, 0, 0};
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        const move mv = next.from != -1 ? next : pick_best_move(i, pos.first_move[pos.ply + 1]);
        next.from = -1;
        if (i > pos.first_move[pos.ply] && depth > ONE_PLY && i + 1 < pos.first_move[pos.ply + 1]) {
            next = pick_best_move(i + 1, pos.first_move[pos.ply + 1]);
            tt_prefetch(usual_key_after(next));
        }
        if (name_root_moves) {
            if (!make_move(mv))
                continue;
            unmake_move();
            on_root_move(mv, ++root_move_number);
        }
        if (!make_move(mv))
            continue;
        if (depth > ONE_PLY)
            tt_prefetch(pos.position_key);
        legal = true;

        int e = in_check(pos.side_to_move) ? ONE_PLY : 0;
        if (depth <= ONE_PLY && advanced_pawn_on(mv.to))
            e += 1;
        if (e > ONE_PLY)
            e = ONE_PLY;
        if (pos.ply > 2 * sl.root_depth)
            e = 0;
        const int nd = depth - ONE_PLY + e;

        int v;
        if (raised) {
            v = -alphabeta(nd, -alpha - 1, -alpha, true);
            if (v > alpha && v < beta)
                v = -alphabeta(nd, -beta, -alpha, true);
        } else {
            v = -alphabeta(nd, -beta, -alpha, true);
        }
        unmake_move();

        if (v > alpha) {
            const int to = written_to(mv);
            if (is_quiet(mv, to))
                credit_quiet_move(mv, to, depth);
            best = mv;
            if (v >= beta) {
                tt_store(depth, v, TT_BOUND_LOWER, mv);
                return v;
            }
            alpha = v;
            raised = true;
            update_pv(mv);
        }
    }

    if (!legal)
        return check ? pos.ply - INFINITE_SCORE : 0;
    if (pos.fifty >= 100)
        return 0;
    tt_store(depth, alpha, alpha > entry_alpha ? TT_BOUND_EXACT : TT_BOUND_UPPER, best);
    return alpha;
}
