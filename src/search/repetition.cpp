#include "search/repetition.h"

#include "board/board.h"

static int window_start()
{
    int start = hply - fifty;
    return start < 0 ? 0 : start;
}

int reps()
{
    if (fifty <= 0)
        return 0;
    const int start = window_start();
    int count = 0;
    for (int k = start; k < hply; k++) {
        if (hist_dat[k].hash == g_hash)
            count++;
    }
    return count;
}

int hist_reps()
{
    if (fifty < 0 || hply >= HIST_STACK_SIZE)
        return 0;
    const int start = window_start();
    int count = 0;
    for (int k = start; k <= hply; k++) {
        if (hist_dat[k].hash == g_hash)
            count++;
    }
    return count;
}
