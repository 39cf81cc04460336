#include "search/see.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/material.h"

// The exchange values by absolute code: a king is worth more than anything
// it could win, so that it never takes onto a defended square.
static constexpr int exchange_value[7] = {0, 20000, 900, 320, 310, 500, 100};

bool is_capture_move(const move &m)
{
    const int mover = pos.board[m.from], target = pos.board[m.to];
    if (target != 0)
        return (target > 0) != (mover > 0);
    return m.to == pos.ep_square && std::abs(mover) == PAWN;
}

// Every piece of either side that attacks sq through the occupied squares occ.
static uint64_t attackers_of(int sq, uint64_t occ)
{
    uint64_t found = (attack_sets.pawn[1][sq] & squares_of_code(PAWN)) |
                     (attack_sets.pawn[0][sq] & squares_of_code(-PAWN)) |
                     (attack_sets.knight[sq] & (squares_of_code(KNIGHT) | squares_of_code(-KNIGHT))) |
                     (attack_sets.king[sq] & (squares_of_code(KING) | squares_of_code(-KING)));
    const uint64_t queens = squares_of_code(QUEEN) | squares_of_code(-QUEEN);
    const uint64_t straight = squares_of_code(ROOK) | squares_of_code(-ROOK) | queens;
    const uint64_t diagonal = squares_of_code(BISHOP) | squares_of_code(-BISHOP) | queens;
    for (int d = 0; d < 8; d++) {
        const int s = first_on_ray(sq, d, occ);
        if (s >= 0 && ((d < RAY_UP_RIGHT ? straight : diagonal) >> s & 1))
            found |= uint64_t{1} << s;
    }
    return found & occ;
}

// Whether a piece of side stands where it could attack sq on an empty board.
static bool may_be_attacked(int sq, int side)
{
    const uint64_t queens = squares_of_code(QUEEN * side);
    return ((attack_sets.pawn[side_index(-side)][sq] & squares_of_code(PAWN * side)) |
            (attack_sets.knight[sq] & squares_of_code(KNIGHT * side)) |
            (attack_sets.king[sq] & squares_of_code(KING * side)) |
            (attack_sets.rook[sq] & (squares_of_code(ROOK * side) | queens)) |
            (attack_sets.bishop[sq] & (squares_of_code(BISHOP * side) | queens))) != 0;
}

// The slider that a capture from `from` uncovers on the line to sq, if any.
static uint64_t slider_behind(int sq, int from, uint64_t occ)
{
    const int d = attack_sets.line[sq][from];
    if (d < 0)
        return 0;
    const int s = first_on_ray(sq, d, occ);
    if (s < 0)
        return 0;
    const int kind = std::abs(pos.board[s]);
    const bool slides = kind == QUEEN || kind == (d < RAY_UP_RIGHT ? ROOK : BISHOP);
    return slides ? uint64_t{1} << s : 0;
}

// The cheapest piece of side among the attackers; its square, or -1.
static int cheapest_attacker(uint64_t attackers, int side, int *kind)
{
    static constexpr int order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
    for (int k : order) {
        const uint64_t set = attackers & squares_of_code(k * side);
        if (set != 0) {
            *kind = k;
            return __builtin_ctzll(set);
        }
    }
    return -1;
}

int static_exchange(const move &m)
{
    if (is_castling(m))
        return 0;
    const int mover = pos.board[m.from];
    const int side = mover > 0 ? WHITE : BLACK;
    uint64_t occ = ~squares_of_code(0);
    int gain[40];
    gain[0] = exchange_value[std::abs(pos.board[m.to])];
    if (pos.board[m.to] == 0 && m.to == pos.ep_square && std::abs(mover) == PAWN) {
        gain[0] = exchange_value[PAWN];
        occ ^= uint64_t{1} << (m.to + (side == WHITE ? 8 : -8));
    }
    int on_square = exchange_value[std::abs(mover)];
    if (m.promote != 0) {
        gain[0] += exchange_value[std::abs(m.promote)] - exchange_value[PAWN];
        on_square = exchange_value[std::abs(m.promote)];
    }
    // Most moves go where no enemy piece could reach, blockers or not.
    if (!may_be_attacked(m.to, -side))
        return gain[0];
    occ ^= uint64_t{1} << m.from;
    occ |= uint64_t{1} << m.to;
    int depth = 0;
    int turn = -side;
    uint64_t attackers = attackers_of(m.to, occ);
    while (depth < 38) {
        int kind = 0;
        const int from = cheapest_attacker(attackers & occ, turn, &kind);
        if (from < 0)
            break;
        depth++;
        // What the side to capture holds if it takes and the exchange ends there.
        gain[depth] = on_square - gain[depth - 1];
        if (std::max(-gain[depth - 1], gain[depth]) < 0)
            break;
        occ ^= uint64_t{1} << from;
        attackers |= slider_behind(m.to, from, occ);
        on_square = exchange_value[kind];
        turn = -turn;
    }
    // Each side may stop capturing where that suits it better.
    while (depth > 0) {
        gain[depth - 1] = -std::max(-gain[depth - 1], gain[depth]);
        depth--;
    }
    return gain[0];
}
