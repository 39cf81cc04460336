#include "board/attacks.h"

#include "board/board.h"
#include "board/geometry.h"

// Walks one ray from sq (mailbox step mstep, square step sstep) and returns
// the code of the first piece met, or 0 at the board edge.
static inline int first_piece_on_ray(int sq, int mstep, int sstep)
{
    int m = tab64[sq];
    for (int k = 1; k <= 7; k++) {
        if (tab120[m + k * mstep] == -1)
            return 0;
        int code = g_pions[sq + k * sstep];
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

    static const int ortho[4][2] = {{-10, -8}, {10, 8}, {-1, -1}, {1, 1}};
    for (const auto &d : ortho) {
        int code = first_piece_on_ray(sq, d[0], d[1]) * s;
        if (code == QUEEN || code == ROOK)
            return true;
    }

    static const int diag[4][2] = {{-9, -7}, {11, 9}, {9, 7}, {-11, -9}};
    for (const auto &d : diag) {
        int code = first_piece_on_ray(sq, d[0], d[1]) * s;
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
