// Sets of squares as 64-bit masks (bit s for square s). Walking a set from
// its lowest bit visits the squares in the board's order (a8 .. h1) and
// skips the ones that do not matter.
#pragma once

#include <cstdint>

#include "board/board.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The squares of the side's pieces, read straight off g_pions (four
// squares per step where SSE2 is there, which every x86-64 has).
inline uint64_t squares_of_side(int side)
{
    uint64_t set = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int sq = 0; sq < 64; sq += 4) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g_pions + sq));
        // The sign bit marks a black piece; White's codes are above zero.
        const __m128i hit = side == WHITE ? _mm_cmpgt_epi32(codes, zero) : codes;
        set |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(hit))) << sq;
    }
#else
    for (int sq = 0; sq < 64; sq++)
        set |= static_cast<uint64_t>(g_pions[sq] * side > 0) << sq;
#endif
    return set;
}

// Takes the lowest square out of a non-empty set.
inline int pop_square(uint64_t &set)
{
    const int sq = __builtin_ctzll(set);
    set &= set - 1;
    return sq;
}
