#include "search/searchline.h"

thread_local long long nodes;                // counted nodes of the current search
thread_local bool stop_search;               // the clock ran out: unwind and discard
thread_local move pv[MAX_PLY][MAX_PLY];      // row p: best line from ply p, columns p .. pv_length[p] - 1
thread_local int pv_length[MAX_PLY];
thread_local move killer1[MAX_PLY];          // per ply, the newest quiet move that raised alpha
thread_local move killer2[MAX_PLY];          // and the one before it
thread_local int history[64][64];            // [from][to] credit of quiet moves that raised alpha
thread_local bool follow_pv;                 // still walking down the previous iteration's line
thread_local move hash_move[MAX_PLY];           // per ply, the move the table holds for the node (from == -1: none)

void update_pv(move m)
{
    const int p = ply;
    pv[p][p] = m;
    for (int j = p + 1; j < pv_length[p + 1]; j++)
        pv[p][j] = pv[p + 1][j];
    pv_length[p] = pv_length[p + 1];
}
