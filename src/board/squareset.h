// Sets of squares as 64-bit masks (bit s for square s). Walking a set from
// its lowest bit visits the squares in the board's order (a8 .. h1) and
// skips the ones that do not matter.
#pragma once

#include <cstdint>

#include "board/board.h"

// Takes the lowest square out of a non-empty set.
inline int pop_square(uint64_t &set)
{
    const int sq = __builtin_ctzll(set);
    set &= set - 1;
    return sq;
}
