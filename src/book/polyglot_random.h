// The Zobrist numbers of the Polyglot opening book format.
#pragma once

#include <cstdint>

constexpr int POLYGLOT_RANDOM_COUNT = 781;
constexpr int POLYGLOT_CASTLING = 768;   // + 0 White short, 1 White long, 2 Black short, 3 Black long
constexpr int POLYGLOT_EN_PASSANT = 772;  // + the file of the pawn that can be taken
constexpr int POLYGLOT_TURN = 780;        // when White is to move

extern const uint64_t polyglot_random[POLYGLOT_RANDOM_COUNT];
