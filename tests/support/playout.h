// Random legal games for the tests that check the engine over many
// positions.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/board.h"

// A small fixed generator, so that the games are the same on every run.
struct Rng {
    uint64_t state;
    uint32_t next();
};

// The legal moves of the side to move, in the order they are generated.
std::vector<move> legal_moves();

// Plays one game from fen of at most max_plies half-moves. At each position
// visit runs first; the game ends there when no legal move is left.
// Otherwise pick chooses among the legal moves, the move is played and
// after (when given) runs. A fatal test failure ends the game at once.
void playout(const char *fen, int max_plies, const std::function<void()> &visit,
             const std::function<move(const std::vector<move> &legal)> &pick,
             const std::function<void(const move &played)> &after = nullptr);
