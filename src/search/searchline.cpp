#include "search/searchline.h"

__thread long long nodes;                // counted nodes of the current search
__thread int seldepth;                   // deepest ply of a counted node in the depth being searched
__thread long long tbhits;               // endgame-table probes that gave a result, this search
__thread bool stop_search;               // the clock ran out: unwind and discard
__thread move pv[MAX_PLY][MAX_PLY];      // row p: best line from ply p, columns p .. pv_length[p] - 1
__thread int pv_length[MAX_PLY];
__thread move killer1[MAX_PLY];          // per ply, the newest quiet move that raised alpha
__thread move killer2[MAX_PLY];          // and the one before it
__thread int history[64][64];            // [from][to] credit of quiet moves that raised alpha
__thread bool follow_pv;                 // still walking down the previous iteration's line
__thread move hash_move[MAX_PLY];           // per ply, the move the table holds for the node (from == -1: none)
__thread root_exclusions root_left_out;

void update_pv(move m)
{
    const int p = ply;
    pv[p][p] = m;
    for (int j = p + 1; j < pv_length[p + 1]; j++)
        pv[p][j] = pv[p + 1][j];
    pv_length[p] = pv_length[p + 1];
}
