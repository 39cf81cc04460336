/*
 * Extends the thread's best line by a move and compacts the root's move list in place.
 */
#include "search/searchline.h"

__thread search_line sl;

void update_pv(move m)
{
    const int p = pos.ply;
    sl.pv[p][p] = m;
    for (int j = p + 1; j < sl.pv_length[p + 1]; j++)
        sl.pv[p][j] = sl.pv[p + 1][j];
    // Lengths are end columns, not counts, so the child's carries over unchanged.
    sl.pv_length[p] = sl.pv_length[p + 1];
}

void leave_out_root_moves()
{
    int kept = pos.first_move[0];
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        if (!left_out_at_root(pos.move_stack[i]))
            pos.move_stack[kept++] = pos.move_stack[i];
    }
    pos.first_move[1] = kept;
}
