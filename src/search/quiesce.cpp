#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "search/poll.h"
#include "search/searchline.h"

constexpr int LAZY_MARGIN = 300;

int quiesce(int alpha, int beta)
{
    // A long run of captures must not keep the clock and the input waiting.
    if ((nodes & POLL_MASK) == 0 && poll_input_and_clock()) {
        stop_search = true;
        return 0;
    }

    nodes++;
    pv_length[ply] = ply;

    if (ply >= MAX_PLY - 1 || hply >= HIST_STACK_SIZE - 1)
        return evaluer();

    const int white = score_materiel_piece[0] + score_materiel_pion[0];
    const int black = score_materiel_piece[1] + score_materiel_pion[1];
    const int mat = g_side == WHITE ? white - black : black - white;

    if (mat + LAZY_MARGIN > alpha) {
        if (mat - LAZY_MARGIN >= beta)
            return mat - LAZY_MARGIN;
        const int sp = evaluer();
        if (sp >= beta)
            return sp;
        if (sp > alpha)
            alpha = sp;
    }

    pv_found = false;
    gen_quiesce_moves();
    if (!pv_found)
        follow_pv = false;

    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        sort(i, first_move[ply + 1]);
        const move mv = gen_dat[i];
        if (mv.promote != 0 && mv.promote != QUEEN && mv.promote != -QUEEN)
            continue;
        if (!domove_unkeyed(mv))
            continue;
        const int v = -quiesce(-beta, -alpha);
        undomove();
        if (v > alpha) {
            if (v >= beta)
                return v;
            alpha = v;
            update_pv(mv);
        }
    }
    return alpha;
}
