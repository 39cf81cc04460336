#include "search/repetition.h"

#include "board/board.h"

static int window_start()
{
    int start = hply - fifty;
    return start < 0 ? 0 : start;
}

int repetitions()
{
    if (fifty <= 0)
        return 0;
    const int start = window_start();
    int count = 0;
    for (int k = start; k < hply; k++) {
        if (undo_stack[k].key == position_key)
            count++;
    }
    return count;
}

int game_repetitions()
{
    if (fifty < 0 || hply >= UNDO_STACK_SIZE)
        return 0;
    const int start = window_start();
    int count = 0;
    for (int k = start; k <= hply; k++) {
        if (undo_stack[k].key == position_key)
            count++;
    }
    return count;
}
