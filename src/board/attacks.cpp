#include "board/attacks.h"

#include <cassert>
#include <cstdint>

#include "board/board.h"
#include "board/geometry.h"
#include "board/material.h"
#include "board/squareset.h"

static attack_masks make_attack_masks()
{
    attack_masks a{};
    for (auto &row : a.line)
        for (signed char &d : row)
            d = -1;
    constexpr int knight_steps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                        {1, -2},  {1, 2},  {2, -1},  {2, 1}};
    for (int s = 0; s < 64; s++) {
        for (int d = 0; d < 8; d++) {
            uint64_t set = 0;
            for (int n = 0; n < 8 && rays.sq[s][d][n] >= 0; n++) {
                assert((rays.sq[s][d][n] > s) == ray_ascends(d));
                set |= uint64_t{1} << rays.sq[s][d][n];
                a.line[s][rays.sq[s][d][n]] = static_cast<signed char>(d);
            }
            a.ray[s][d] = set;
            (d < RAY_UP_RIGHT ? a.rook[s] : a.bishop[s]) |= set;
            if (rays.sq[s][d][0] < 0)
                continue;
            const uint64_t first = uint64_t{1} << rays.sq[s][d][0];
            a.king[s] |= first;
            // Up-right and up-left for White, down-right and down-left for Black.
            if (d == RAY_UP_RIGHT || d == RAY_UP_RIGHT + 3)
                a.pawn[0][s] |= first;
            else if (d == RAY_UP_RIGHT + 1 || d == RAY_UP_RIGHT + 2)
                a.pawn[1][s] |= first;
        }
        for (const auto &k : knight_steps) {
            const int r = (s >> 3) + k[0], f = (s & 7) + k[1];
            if (r >= 0 && r < 8 && f >= 0 && f < 8)
                a.knight[s] |= uint64_t{1} << (r * 8 + f);
        }
    }
    return a;
}

// Built at start-up from the ray table, which is a constant.
const attack_masks attack_sets = make_attack_masks();

// Whether one of `sliders` (pieces standing on lines from sq along which
// they move) has nothing between it and sq. Between sq and a slider on ray
// d lies the ray from sq without the slider's square and the ray beyond it;
// a loop over the few sliders costs less than one over the rays.
static inline bool slider_attacks(int sq, uint64_t sliders)
{
    const uint64_t occupied = ~squares_of_code(0);
    while (sliders != 0) {
        const int from = pop_square(sliders);
        const int d = attack_sets.line[sq][from];
        assert(d >= 0);
        const uint64_t between = attack_sets.ray[sq][d] ^ attack_sets.ray[from][d] ^ uint64_t{1} << from;
        if ((between & occupied) == 0)
            return true;
    }
    return false;
}

// The attack tests of both colours share one body: `s` is the attacker's
// sign. A pawn of s attacks sq from where a pawn of the other colour on sq
// would capture.
static inline bool is_attacked_by(int sq, int s)
{
    if (attack_sets.pawn[side_index(-s)][sq] & squares_of_code(PAWN * s))
        return true;
    if (attack_sets.knight[sq] & squares_of_code(KNIGHT * s))
        return true;
    if (attack_sets.king[sq] & squares_of_code(KING * s))
        return true;

    const uint64_t queens = squares_of_code(QUEEN * s);
    const uint64_t rooks = (squares_of_code(ROOK * s) | queens) & attack_sets.rook[sq];
    if (rooks != 0 && slider_attacks(sq, rooks))
        return true;
    const uint64_t bishops = (squares_of_code(BISHOP * s) | queens) & attack_sets.bishop[sq];
    return bishops != 0 && slider_attacks(sq, bishops);
}

bool is_attacked_by_white(int sq) { return is_attacked_by(sq, WHITE); }

bool is_attacked_by_black(int sq) { return is_attacked_by(sq, BLACK); }

bool in_check(int side)
{
    if (side == WHITE)
        return is_attacked_by_black(pos.king_square[side_index(WHITE)]);
    return is_attacked_by_white(pos.king_square[side_index(BLACK)]);
}
