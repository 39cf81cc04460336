#include "search/searchline.h"

__thread search_line sl;

void update_pv(move m)
{
    const int p = pos.ply;
    sl.pv[p][p] = m;
    for (int j = p + 1; j < sl.pv_length[p + 1]; j++)
        sl.pv[p][j] = sl.pv[p + 1][j];
    sl.pv_length[p] = sl.pv_length[p + 1];
}
