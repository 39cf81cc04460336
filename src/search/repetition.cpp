/*
 * Counts stored keys equal to the current one, from a window sized by the fifty counter.
 */
#include "search/repetition.h"

#include "board/board.h"

static int window_start()
{
    // With hply 3 and fifty 10 this gives -7, clamped to entry 0.
    int start = pos.hply - pos.fifty;
    return start < 0 ? 0 : start;
}

int repetitions()
{
    if (pos.fifty <= 0)
        return 0;
    const int start = window_start();
    int count = 0;
    for (int k = start; k < pos.hply; k++) {
        if (pos.undo_stack[k].key == pos.position_key)
            count++;
    }
    return count;
}

int game_repetitions()
{
    // The loop reads entry hply itself, so it must exist.
    if (pos.fifty < 0 || pos.hply >= UNDO_STACK_SIZE)
        return 0;
    const int start = window_start();
    int count = 0;
    for (int k = start; k <= pos.hply; k++) {
        if (pos.undo_stack[k].key == pos.position_key)
            count++;
    }
    return count;
}
