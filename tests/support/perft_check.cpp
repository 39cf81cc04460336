/*
 * Counts a position's leaves with perft_count and reports a mismatch through googletest, walking
 * the root moves a second time only when the totals differ.
 */
#include "perft_check.h"

#include <gtest/gtest.h>

#include <sstream>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "engine_fixture.h"

// The leaf count under each legal root move, one "e2e4: 20" line each.
static std::string divide(int depth)
{
    std::ostringstream out;
    gen_all_moves();
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        const move m = pos.move_stack[i];
        if (!make_move(m))
            continue;
        // The second argument is the last ply, not a remaining depth: for depth 3 the root call is
        // (0, 2) and this one (1, 2).
        out << move_text(m) << ": " << (depth == 1 ? 1 : perft_count(1, depth - 1)) << "\n";
        unmake_move();
    }
    return out.str();
}

void expect_perft(const perft_case &c)
{
    set_fen(c.fen);
    const long long counted = perft_count(0, c.depth - 1);
    EXPECT_EQ(counted, c.nodes) << c.fen << " depth " << c.depth << "\n"
                              << (counted == c.nodes ? "" : divide(c.depth));
}
