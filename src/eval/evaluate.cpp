#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/squareset.h"
#include "eval/king.h"
#include "eval/material.h"

const int flip[64] = {
    56, 57, 58, 59, 60, 61, 62, 63,
    48, 49, 50, 51, 52, 53, 54, 55,
    40, 41, 42, 43, 44, 45, 46, 47,
    32, 33, 34, 35, 36, 37, 38, 39,
    24, 25, 26, 27, 28, 29, 30, 31,
    16, 17, 18, 19, 20, 21, 22, 23,
     8,  9, 10, 11, 12, 13, 14, 15,
     0,  1,  2,  3,  4,  5,  6,  7,
};

// Square tables from White's point of view, 8 per rank from rank 8 down;
// a Black piece on s reads entry flip[s].
const int bonuscase_pion[64] = {
     0,  0,  0,   0,   0,  0,  0,  0,
     5, 10, 15,  20,  20, 15, 10,  5,
     4,  8, 12,  16,  16, 12,  8,  4,
     3,  6,  9,  12,  12,  9,  6,  3,
     2,  4,  6,   8,   8,  6,  4,  2,
     1,  2,  3, -10, -10,  3,  2,  1,
     0,  0,  0, -40, -40,  0,  0,  0,
     0,  0,  0,   0,   0,  0,  0,  0,
};

const int bonuscase_cavalier[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};

const int bonuscase_fou[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};

const int bonuscase_outpost[64] = {
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 4,  8,  8, 4, 0, 0,
    0, 0, 8, 12, 12, 8, 0, 0,
    0, 0, 8, 10, 10, 8, 0, 0,
    0, 0, 0,  4,  4, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
};

int g_nb_dame[2];
int g_nb_fou[2];

constexpr int IMBALANCE_THRESHOLD = 300;

bool piece_ligne7(int code)
{
    for (int sq = 8; sq <= 15; sq++) {
        if (g_pions[sq] == code)
            return true;
    }
    return false;
}

bool piece_ligne2(int code)
{
    for (int sq = 48; sq <= 55; sq++) {
        if (g_pions[sq] == code)
            return true;
    }
    return false;
}

// W(x) and B(x): rows of the rearmost white and black pawn of column x.
static inline int W(int x) { return pawn_rank[0][x]; }
static inline int B(int x) { return pawn_rank[1][x]; }

static int white_pawn(int sq, int r, int x)
{
    int s = bonuscase_pion[sq];
    if (W(x) > r)
        s -= 10;
    const int L = W(x - 1), R = W(x + 1);
    if (L == 0 && R == 0)
        s -= 25;
    else if (L < r && R < r)
        s -= 8;
    else if (r <= 5 && L != r + 1 && R != r + 1)
        s -= 5;
    if (B(x - 1) >= r && B(x) >= r && B(x + 1) >= r) {
        s += (7 - r) * 20;
        if ((r == 1 || r == 2) && (L == r + 1 || R == r + 1))
            s += 50;
    }
    return s;
}

// The black pawn's terms from White's point of view (so mostly negative).
static int black_pawn(int sq, int r, int x)
{
    int s = -bonuscase_pion[flip[sq]];
    if (B(x) < r)
        s += 10;
    const int L = B(x - 1), R = B(x + 1);
    if (L == 7 && R == 7)
        s += 25;
    else if (L > r && R > r)
        s += 8;
    else if (r >= 2 && L != r - 1 && R != r - 1)
        s += 5;
    if (W(x - 1) <= r && W(x) <= r && W(x + 1) <= r) {
        s -= r * 20;
        if ((r == 5 || r == 6) && (L == r - 1 || R == r - 1))
            s -= 50;
    }
    return s;
}

static int white_outpost(int sq, int r, int x)
{
    const int o = bonuscase_outpost[sq];
    if (o <= 0 || B(x - 1) < r || B(x + 1) < r)
        return 0;
    int s = o;
    const bool left = g_pions[sq + 7] == PAWN, right = g_pions[sq + 9] == PAWN;
    if (left || right)
        s += 6;
    if (left && right)
        s += 6;
    return s;
}

static int black_outpost(int sq, int r, int x)
{
    const int o = bonuscase_outpost[flip[sq]];
    if (o <= 0 || W(x - 1) > r || W(x + 1) > r)
        return 0;
    int s = o;
    const bool left = g_pions[sq - 7] == -PAWN, right = g_pions[sq - 9] == -PAWN;
    if (left || right)
        s += 6;
    if (left && right)
        s += 6;
    return s;
}

static int count_on_rank(int code, int first)
{
    int n = 0;
    for (int sq = first; sq < first + 8; sq++) {
        if (g_pions[sq] == code)
            n++;
    }
    return n;
}

static inline bool hemmed_in(int sq, int f)
{
    return f != 0 && f != 7 && g_pions[sq - 1] != 0 && g_pions[sq + 1] != 0;
}

static int white_rook(int sq, int r, int x, int f)
{
    int s = 0;
    if (W(x) == 0)
        s += B(x) == 7 ? 15 : 10;
    // The second rook on the seventh adds to the first bonus, not on its own.
    if (r == 1 && (g_king_pos[0] <= 7 || piece_ligne7(-PAWN))) {
        s += 20;
        if (count_on_rank(ROOK, 8) == 2)
            s += 20;
    }
    const int k = g_king_pos[2];
    if ((sq == 56 || sq == 57) && (k == 57 || k == 58))
        s -= 30;
    if ((sq == 62 || sq == 63) && (k == 61 || k == 62))
        s -= 30;
    if (hemmed_in(sq, f))
        s -= 20;
    return s;
}

static int black_rook(int sq, int r, int x, int f)
{
    int s = 0;
    if (B(x) == 7)
        s -= W(x) == 0 ? 15 : 10;
    if (r == 6 && (g_king_pos[2] >= 56 || piece_ligne2(PAWN))) {
        s -= 20;
        if (count_on_rank(-ROOK, 48) == 2)
            s -= 20;
    }
    const int k = g_king_pos[0];
    if ((sq == 0 || sq == 1) && (k == 1 || k == 2))
        s += 30;
    if ((sq == 6 || sq == 7) && (k == 5 || k == 6))
        s += 30;
    if (hemmed_in(sq, f))
        s += 20;
    return s;
}

// One row of the imbalance table: minors equal or not, majors compared.
static int imbalance()
{
    const int wm = WhiteMinors, bm = BlackMinors, wM = WhiteMajors, bM = BlackMajors;
    if (wm == bm) {
        if (wM == bM) {
            if (g_nb_dame[0] > 0 && g_nb_dame[1] == 0)
                return 70;
            if (g_nb_dame[1] > 0 && g_nb_dame[0] == 0)
                return -70;
            return 0;
        }
        return wM > bM ? 140 : -140;
    }
    if (wM == bM)
        return wm > bm ? 140 : -140;
    if (bM == wM + 1) {
        if (wm >= bm + 2)
            return 140;
        if (wm == bm + 1)
            return -35;
        return 0;
    }
    if (wM == bM + 1) {
        if (bm >= wm + 2)
            return -140;
        if (bm == wm + 1)
            return 35;
        return 0;
    }
    if (wM - bM == 2 || bM - wM == 2) {
        if (wm >= bm + 3)
            return 140;
        if (bm >= wm + 3)
            return -140;
    }
    return 0;
}

int evaluer()
{
    g_nb_dame[0] = g_nb_dame[1] = 0;
    g_nb_fou[0] = g_nb_fou[1] = 0;

    int s = score_materiel_piece[0] + score_materiel_pion[0] - score_materiel_piece[1] -
            score_materiel_pion[1];
    if (score_materiel_pion[0] > score_materiel_pion[1])
        s += 30;
    else if (score_materiel_pion[1] > score_materiel_pion[0])
        s -= 30;

    // Piece by piece, one kind at a time; the order does not change the sum.
    for (uint64_t set = squares_of_code(PAWN); set != 0;) {
        const int sq = pop_square(set);
        s += white_pawn(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(-PAWN); set != 0;) {
        const int sq = pop_square(set);
        s += black_pawn(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(KNIGHT); set != 0;) {
        const int sq = pop_square(set);
        s += bonuscase_cavalier[sq] + white_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(-KNIGHT); set != 0;) {
        const int sq = pop_square(set);
        s -= bonuscase_cavalier[flip[sq]] + black_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(BISHOP); set != 0;) {
        const int sq = pop_square(set);
        s += bonuscase_fou[sq];
        g_nb_fou[0]++;
        if (sq == 8 && g_pions[17] == -PAWN && is_attacked_by_black(17))
            s -= 200;
        if (sq == 15 && g_pions[22] == -PAWN && is_attacked_by_black(22))
            s -= 200;
        s += white_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(-BISHOP); set != 0;) {
        const int sq = pop_square(set);
        s -= bonuscase_fou[flip[sq]];
        g_nb_fou[1]++;
        if (sq == 48 && g_pions[41] == PAWN && is_attacked_by_white(41))
            s += 200;
        if (sq == 55 && g_pions[46] == PAWN && is_attacked_by_white(46))
            s += 200;
        s -= black_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(ROOK); set != 0;) {
        const int sq = pop_square(set);
        s += white_rook(sq, sq >> 3, (sq & 7) + 1, sq & 7);
    }
    for (uint64_t set = squares_of_code(-ROOK); set != 0;) {
        const int sq = pop_square(set);
        s += black_rook(sq, sq >> 3, (sq & 7) + 1, sq & 7);
    }
    for (uint64_t set = squares_of_code(QUEEN); set != 0;) {
        const int sq = pop_square(set);
        g_nb_dame[0]++;
        if ((sq >> 3) == 1 && piece_ligne7(ROOK))
            s += 30;
        if (!g_blanc_a_roque && (castling_rights & 3) && sq != SQ_D1)
            s -= 12;
        s += 3 * dist[sq][g_king_pos[0]];
    }
    for (uint64_t set = squares_of_code(-QUEEN); set != 0;) {
        const int sq = pop_square(set);
        g_nb_dame[1]++;
        if ((sq >> 3) == 6 && piece_ligne2(-ROOK))
            s -= 30;
        if (!g_noir_a_roque && (castling_rights & 12) && sq != SQ_D8)
            s += 12;
        s -= 3 * dist[sq][g_king_pos[2]];
    }
    for (uint64_t set = squares_of_code(KING); set != 0;)
        s += king_term_white(pop_square(set));
    for (uint64_t set = squares_of_code(-KING); set != 0;)
        s -= king_term_black(pop_square(set));

    if (score_materiel_piece[0] > IMBALANCE_THRESHOLD || score_materiel_piece[1] > IMBALANCE_THRESHOLD)
        s += imbalance();

    if (g_nb_fou[0] == 2)
        s += 20;
    if (g_nb_fou[1] == 2)
        s -= 20;

    return g_side == WHITE ? s : -s;
}
