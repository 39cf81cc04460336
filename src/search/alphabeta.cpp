#include "search/alphabeta.h"

#include <cassert>
#include <cstdlib>

#include "board/attacks.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "frontend/gameend.h"
#include "search/poll.h"
#include "search/quiesce.h"
#include "search/repetition.h"
#include "search/searchline.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

int root_depth;                 // current iteration in plies; caps extensions

static inline bool is_quiet(const move &mv)
{
    if (g_pions[mv.to] != 0 || mv.promote != 0)
        return false;
    return !(mv.to == g_enpassant && std::abs(g_pions[mv.from]) == PAWN);
}

static inline void credit_quiet_move(const move &mv, int depth)
{
    history[mv.from][mv.to] += depth / 10;
    if (!same_move(mv, killer1[ply])) {
        killer2[ply] = killer1[ply];
        killer1[ply] = {mv.from, mv.to, 0, mv.score};
    }
}

// A pawn that has just reached its sixth or seventh rank.
static inline bool advanced_pawn_on(int sq)
{
    if (g_pions[sq] == PAWN)
        return sq >= 8 && sq <= 23;
    if (g_pions[sq] == -PAWN)
        return sq >= 40 && sq <= 55;
    return false;
}

int alphabeta(int depth, int alpha, int beta, bool null_ok)
{
    const int entry_alpha = alpha;
    move best = {-1, 0, 0, 0};
    bool raised = false, legal = false;

    if ((nodes & POLL_MASK) == 0 && poll_input_and_clock()) {
        stop_search = true;
        return 0;
    }

    if (depth <= 0)
        return quiesce(alpha, beta);

    nodes++;
    pv_length[ply] = ply;

    // The repetition test and the table read the key: moves made with
    // domove_unkeyed must have set it for a full-width node.
    assert(g_hash == set_hash());
    if (ply != 0 && reps() != 0)
        return 0;
    if (draw_materiel(score_materiel_piece[0], score_materiel_piece[1], score_materiel_pion[0],
                      score_materiel_pion[1]))
        return 0;

    if (ply >= MAX_PLY - 1 || hply >= HIST_STACK_SIZE - 1)
        return evaluer();

    hashmv[ply].from = -1;
    int tt_value = 0;
    switch (TTableProbe(depth, alpha, beta, &tt_value)) {
    case tt_probe_result::cut:
        return tt_value;
    case tt_probe_result::no_null:
        null_ok = false;
        break;
    case tt_probe_result::none:
        break;
    }

    const bool check = in_check(g_side);
    const int m = score_materiel_piece[g_side == WHITE ? 0 : 1];

    if (ply >= 3 && null_ok && !check && m > 0 && (m > 500 || depth <= 69)) {
        const int R = (depth > 60 && m > 800) ? null_max : null_min;
        const int saved_ep = g_enpassant;
        const uint64_t saved_hash = g_hash;
        g_enpassant = -1;
        g_side = -g_side;
        const int d = depth - R;
        // As for a move: only a full-width search reads the key.
        if (d - 10 > 0)
            g_hash = set_hash();
        int v;
        if (d >= 10)
            v = -alphabeta(d - 10, -beta, -beta + 1, false);
        else
            v = -quiesce(-beta, -beta + 1);
        g_hash = saved_hash;
        g_enpassant = saved_ep;
        g_side = -g_side;
        if (v >= beta)
            return v;
    }

    pv_found = false;
    gen_all_moves();
    if (!pv_found)
        follow_pv = false;

    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        sort(i, first_move[ply + 1]);
        const move mv = gen_dat[i];
        if (!domove_unkeyed(mv))
            continue;
        legal = true;

        int e = in_check(g_side) ? 10 : 0;
        if (depth <= 10 && advanced_pawn_on(mv.to))
            e += 1;
        if (e > 10)
            e = 10;
        if (ply > 2 * root_depth)
            e = 0;
        const int nd = depth - 10 + e;
        // Only a full-width child reads the key (table, repetitions).
        if (nd > 0)
            g_hash = set_hash();

        int v;
        if (raised) {
            v = -alphabeta(nd, -alpha - 1, -alpha, true);
            if (v > alpha && v < beta)
                v = -alphabeta(nd, -beta, -alpha, true);
        } else {
            v = -alphabeta(nd, -beta, -alpha, true);
        }
        undomove();

        if (v > alpha) {
            if (is_quiet(mv))
                credit_quiet_move(mv, depth);
            best = mv;
            if (v >= beta) {
                TTableInsert(depth, v, TT_BOUND_LOWER, mv);
                return v;
            }
            alpha = v;
            raised = true;
            update_pv(mv);
        }
    }

    if (!legal)
        return check ? ply - INFINITE_SCORE : 0;
    if (fifty >= 100)
        return 0;
    TTableInsert(depth, alpha, alpha > entry_alpha ? TT_BOUND_EXACT : TT_BOUND_UPPER, best);
    return alpha;
}
