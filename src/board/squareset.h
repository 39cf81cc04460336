// Sets of squares as 64-bit masks (bit s for square s), read straight off
// g_pions. Walking a mask from its lowest bit visits the squares in the
// board's order (a8 .. h1) but skips the ones that do not matter, so the
// loops over the board cost what the pieces cost, not 64 tests.
#pragma once

#include <cstdint>

#include "board/board.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Squares holding a piece (kind 0), a white piece (kind 1) or a black piece (kind -1).
template <int kind>
inline uint64_t squares_of()
{
    uint64_t set = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int sq = 0; sq < 64; sq += 4) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g_pions + sq));
        __m128i hit;
        if (kind == 0)
            hit = _mm_xor_si128(_mm_cmpeq_epi32(codes, zero), _mm_set1_epi32(-1));
        else if (kind > 0)
            hit = _mm_cmpgt_epi32(codes, zero);
        else
            hit = codes;  // the sign bit marks a black piece
        set |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(hit))) << sq;
    }
#else
    for (int sq = 0; sq < 64; sq++) {
        const int code = g_pions[sq];
        const bool hit = kind == 0 ? code != 0 : (kind > 0 ? code > 0 : code < 0);
        set |= static_cast<uint64_t>(hit) << sq;
    }
#endif
    return set;
}

inline uint64_t occupied_squares() { return squares_of<0>(); }

inline uint64_t squares_of_side(int side) { return side == WHITE ? squares_of<1>() : squares_of<-1>(); }

// Takes the lowest square out of a non-empty set.
inline int pop_square(uint64_t &set)
{
    const int sq = __builtin_ctzll(set);
    set &= set - 1;
    return sq;
}
