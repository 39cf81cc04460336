// Attack tests: whether a square could be captured on by a side, and
// whether a side's king (as recorded in king_square) is attacked. They read
// the board through piece_squares as well, so whoever writes board
// directly recounts them (update_material) first.
#pragma once

#include <cstdint>

bool is_attacked_by_white(int sq);
bool is_attacked_by_black(int sq);
bool in_check(int side);

// Which squares a piece on a square could reach on an empty board, as sets,
// so that a test looks only where a piece of the right kind stands.
struct attack_masks {
    uint64_t ray[64][8];  // the squares of rays.sq[s][d]
    uint64_t rook[64];    // the four rook rays together
    uint64_t bishop[64];  // the four bishop rays together
    uint64_t knight[64];
    uint64_t king[64];
    uint64_t pawn[2][64];  // the squares a White [0] or Black [1] pawn captures on
    signed char line[64][64];  // the ray of a on which b lies, -1 if none
};
extern const attack_masks attack_sets;

// Whether ray d runs towards higher square numbers: down, right,
// down-right and down-left.
constexpr bool ray_ascends(int d) { return d == 1 || d == 3 || d == 5 || d == 6; }

// The first square of `occupied` on ray d from sq, or -1 when there is none.
inline int first_on_ray(int sq, int d, uint64_t occupied)
{
    const uint64_t on_ray = attack_sets.ray[sq][d] & occupied;
    if (on_ray == 0)
        return -1;
    return ray_ascends(d) ? __builtin_ctzll(on_ray) : 63 - __builtin_clzll(on_ray);
}
