#include "board/perft.h"

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"

// No position has more than 218 legal moves, so a count of depth d needs
// at most 218 * d entries of move_stack, d plies and d history entries.
constexpr int MAX_MOVES_PER_POSITION = 218;

int max_perft_depth()
{
    int by_stack = MOVE_STACK_SIZE / MAX_MOVES_PER_POSITION;
    int by_history = UNDO_STACK_SIZE - pos.hply;
    return by_stack < by_history ? by_stack : by_history;
}

// Counts in 64 bits: from depth 7 of the start position on they pass 2^31.
long long perft_count(int level, int last)
{
    if (level > last)
        return 0;
    gen_all_moves();
    long long total = 0;
    for (int i = pos.first_move[level]; i < pos.first_move[level + 1]; i++) {
        if (make_move(pos.move_stack[i])) {
            long long r = perft_count(level + 1, last);
            unmake_move();
            total += r + (level == last ? 1 : 0);
        }
    }
    return total;
}
