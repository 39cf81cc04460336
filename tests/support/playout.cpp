/*
 * Plays games on the global board: legal_moves tries each generated move and takes it back, then
 * playout makes the one the caller picks for good.
 */
#include "playout.h"

#include <gtest/gtest.h>

#include "board/makemove.h"
#include "board/movegen.h"
#include "engine_fixture.h"

uint32_t Rng::next()
{
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Dropping 33 of 64 bits keeps the upper 31, so results stay below 2^31.
    return static_cast<uint32_t>(state >> 33);
}

std::vector<move> legal_moves()
{
    std::vector<move> legal;
    gen_all_moves();
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        if (make_move(pos.move_stack[i])) {
            unmake_move();
            legal.push_back(pos.move_stack[i]);
        }
    }
    return legal;
}

void playout(const char *fen, int max_plies, const std::function<void()> &visit,
             const std::function<move(const std::vector<move> &legal)> &pick,
             const std::function<void(const move &played)> &after)
{
    set_fen(fen);
    for (int n = 0; n < max_plies; n++) {
        visit();
        if (testing::Test::HasFatalFailure())
            return;
        const std::vector<move> legal = legal_moves();
        if (legal.empty())
            return;
        const move m = pick(legal);
        ASSERT_TRUE(make_move(m)) << fen << ": " << move_text(m);
        // Back to ply 0, so that the next legal_moves reads its range from first_move[0] however
        // long the game gets.
        pos.ply = 0;
        if (after)
            after(m);
        if (testing::Test::HasFatalFailure())
            return;
    }
}
