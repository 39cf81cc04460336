/*
 * Answers the perft form of "go" with one count for each legal root move and then their sum. The
 * line is read to its end before the board is touched, and each root move is made, counted through
 * perft_count and taken back before the next.
 */
#include "uci/perft.h"

#include <cstdio>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "frontend/notation.h"
#include "frontend/words.h"

static const char *skip_blanks(const char *p)
{
    while (*p == ' ')
        p++;
    return p;
}

bool uci_go_perft(const char *line)
{
    const char *rest = after_word(line, "go");
    rest = rest != nullptr ? after_word(skip_blanks(rest), "perft") : nullptr;
    // "go perft5" returns false here; "go perft" alone passes and gets the message about the depth
    // below.
    if (rest == nullptr || (*rest != ' ' && *rest != '\0'))
        return false;
    long long depth = 0;
    const char *end = nullptr;
    const bool read = read_integer(rest, &depth, &end);
    while (read && *end == ' ')
        end++;
    const int deepest = max_perft_depth();
    if (!read || *end != '\0' || depth < 1 || depth > deepest) {
        std::printf("info string go perft needs a depth from 1 to %d\n", deepest);
        return true;
    }
    // The game stands at the root: its moves stay at ply 0's slice of
    // move_stack while each one's subtree is counted from ply 1 on.
    gen_all_moves();
    long long total = 0;
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        const move m = pos.move_stack[i];
        char text[16];
        std::snprintf(text, sizeof(text), "%s", format_move(m));
        if (!make_move(m))
            continue;
        // At depth 1 the move itself is the leaf, so it counts 1 without a call.
        const long long count = depth == 1 ? 1 : perft_count(1, static_cast<int>(depth) - 1);
        unmake_move();
        std::printf("%s: %lld\n", text, count);
        total += count;
    }
    std::printf("\nNodes searched: %lld\n", total);
    return true;
}
