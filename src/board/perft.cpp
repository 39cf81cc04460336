#include "board/perft.h"

#include <cstdio>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/arguments.h"
#include "frontend/clock.h"

// No position has more than 218 legal moves, so a count of depth d needs
// at most 218 * d entries of move_stack, d plies and d history entries.
constexpr int MAX_MOVES_PER_POSITION = 218;

static int max_perft_depth()
{
    int by_stack = MOVE_STACK_SIZE / MAX_MOVES_PER_POSITION;
    int by_history = UNDO_STACK_SIZE - hply;
    return by_stack < by_history ? by_stack : by_history;
}

// Counts in 64 bits: from depth 7 of the start position on they pass 2^31.
long long perft_count(int level, int last)
{
    if (level > last)
        return 0;
    gen_all_moves();
    long long total = 0;
    for (int i = first_move[level]; i < first_move[level + 1]; i++) {
        if (domove_unkeyed(move_stack[i])) {
            long long r = perft_count(level + 1, last);
            unmake_move();
            total += r + (level == last ? 1 : 0);
        }
    }
    return total;
}

void xboard_perft(char *line)
{
    long long n = 0;
    const char *typed = "";
    int typed_len = 0;
    number_after_word(line, "perft", &n, &typed, &typed_len);
    if (n == 0) {
        std::printf("Usage : perft <depth>\n");
        return;
    }
    // The depth as typed: a number beyond long long reads as its bound.
    if (n > max_perft_depth()) {
        std::printf("perft: depth %.*s is too deep, at most %d here\n", typed_len, typed, max_perft_depth());
        return;
    }
    for (int depth = 1; depth <= n; depth++) {
        uint32_t t0 = now_ms();
        long long count = perft_count(0, depth - 1);
        uint32_t elapsed = now_ms() - t0;
        std::printf("depth %d - total moves=%lld (time=%.2f s)\n", depth, count, elapsed / 1000.0);
    }
}
