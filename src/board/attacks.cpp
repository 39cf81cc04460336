#include "board/attacks.h"

#include "board/board.h"
#include "board/geometry.h"

// The code of the first piece on ray d from sq, or 0 at the board edge.
static inline int first_piece_on_ray(int sq, int d)
{
    for (const signed char *t = rays.sq[sq][d]; *t >= 0; t++) {
        const int code = g_pions[*t];
        if (code != 0)
            return code;
    }
    return 0;
}

// The attack tests of both colours share one body: `s` is the attacker's
// sign and the pawn steps are the squares its pawns attack from.
static inline bool is_attacked_by(int sq, int s, int pawn_m1, int pawn_s1, int pawn_m2, int pawn_s2)
{
    const int m = tab64[sq];

    if (tab120[m + pawn_m1] != -1 && g_pions[sq + pawn_s1] == PAWN * s)
        return true;
    if (tab120[m + pawn_m2] != -1 && g_pions[sq + pawn_s2] == PAWN * s)
        return true;

    for (int i = 0; i < 8; i++) {
        int t = TblCav[sq][i];
        if (t != -1 && g_pions[t] == KNIGHT * s)
            return true;
    }

    // Up, down, left, right, then up-right, down-right, down-left, up-left.
    for (int d = 0; d < RAY_UP_RIGHT; d++) {
        const int code = first_piece_on_ray(sq, d) * s;
        if (code == QUEEN || code == ROOK)
            return true;
    }
    for (int d = RAY_UP_RIGHT; d < 8; d++) {
        const int code = first_piece_on_ray(sq, d) * s;
        if (code == QUEEN || code == BISHOP)
            return true;
    }

    for (int i = 0; i < 8; i++) {
        int t = TblRoi[sq][i];
        if (t != -1 && g_pions[t] == KING * s)
            return true;
    }
    return false;
}

bool is_attacked_by_white(int sq)
{
    // A white pawn attacks upwards, so it stands one row below: s+9, then s+7.
    return is_attacked_by(sq, WHITE, 11, 9, 9, 7);
}

bool is_attacked_by_black(int sq)
{
    // A black pawn stands one row above: s-7, then s-9.
    return is_attacked_by(sq, BLACK, -9, -7, -11, -9);
}

bool in_check(int side)
{
    if (side == WHITE)
        return is_attacked_by_black(g_king_pos[2]);
    return is_attacked_by_white(g_king_pos[0]);
}
