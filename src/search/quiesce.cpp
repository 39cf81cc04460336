/*
 * Settles captures and promotions at the search's leaves: the side to move may stand on its static
 * score or try each generated move by recursion, and the better result comes back through alpha.
 */
#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/poll.h"
#include "search/searchline.h"

constexpr int LAZY_MARGIN = 300;

int quiesce(int alpha, int beta)
{
    // A long run of captures must not keep the clock and the input waiting.
    if (sl.nodes >= sl.next_poll && poll_input_and_clock()) {
        sl.stop_search = true;
        return 0;
    }

    sl.nodes++;
    // An empty line at this ply, so that a return without a best move leaves no old moves here.
    sl.pv_length[pos.ply] = pos.ply;
    if (pos.ply > sl.seldepth)
        sl.seldepth = pos.ply;

    if (pos.ply >= MAX_PLY - 1 || pos.hply >= UNDO_STACK_SIZE - 1)
        return evaluate();

    const int white = pos.material.pieces[side_index(WHITE)] + pos.material.pawns[side_index(WHITE)];
    const int black = pos.material.pieces[side_index(BLACK)] + pos.material.pawns[side_index(BLACK)];
    const int mat = pos.side_to_move == WHITE ? white - black : black - white;

    // Material alone may decide: with mat 500 and beta 150, 200 is returned unevaluated; with mat
    // -400 and alpha 0, evaluate() is skipped but captures are still tried.
    if (mat + LAZY_MARGIN > alpha) {
        if (mat - LAZY_MARGIN >= beta)
            return mat - LAZY_MARGIN;
        const int sp = evaluate();
        if (sp >= beta)
            return sp;
        if (sp > alpha)
            alpha = sp;
    }

    if (!gen_quiesce_moves(hints_at_ply()))
        sl.follow_pv = false;

    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        const move mv = pick_best_move(i, pos.first_move[pos.ply + 1]);
        if (mv.promote != 0 && mv.promote != QUEEN && mv.promote != -QUEEN)
            continue;
        // A refused move is skipped without unmake_move().
        if (!make_move(mv))
            continue;
        const int v = -quiesce(-beta, -alpha);
        unmake_move();
        if (v > alpha) {
            if (v >= beta)
                return v;
            alpha = v;
            update_pv(mv);
        }
    }
    // Fail-hard below: if nothing raised it, this is the caller's alpha, an upper bound.
    return alpha;
}
