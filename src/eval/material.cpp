#include "eval/material.h"

#include "board/board.h"

// Piece values by absolute code: empty, king, queen, bishop, knight, rook, pawn.
// The king's value only orders captures made by a king.
const int g_valeur_piece[7] = {0, 1000, 900, 310, 300, 500, 100};

// Element 0 White, element 1 Black.
int score_materiel_piece[2];  // queens, rooks, bishops and knights
int score_materiel_pion[2];   // 100 per pawn
int WhiteMinors, BlackMinors; // bishops plus knights
int WhiteMajors, BlackMajors; // 2 per queen plus 1 per rook

// pawn_rank[colour][file + 1]: row of the rearmost pawn of that colour on the
// file (White: greatest row, 0 if none; Black: smallest row, 7 if none).
// Columns 0 and 9 are sentinel files without pawns.
int pawn_rank[2][10];

// Bit s of piece_squares[code + 6] is set when square s holds code; kept by
// domove and undomove, recounted with the other counters.
uint64_t piece_squares[13];

static inline bool owns(int side, int code) { return side * code > 0; }

int fn_score_materiel_piece(int side)
{
    int total = 0;
    for (int sq = 0; sq < 64; sq++) {
        int code = g_pions[sq];
        if (owns(side, code)) {
            int t = code < 0 ? -code : code;
            if (t >= QUEEN && t <= ROOK)
                total += g_valeur_piece[t];
        }
    }
    return total;
}

int fn_score_materiel_pion(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (g_pions[sq] * side == PAWN)
            count++;
    }
    return count * g_valeur_piece[PAWN];
}

int fn_cpt_minors(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        int t = g_pions[sq] * side;
        if (t == BISHOP || t == KNIGHT)
            count++;
    }
    return count;
}

int fn_cpt_majors(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        int t = g_pions[sq] * side;
        if (t == QUEEN)
            count += 2;
        else if (t == ROOK)
            count += 1;
    }
    return count;
}

static inline void note_pawn(int sq)
{
    int r = sq >> 3, x = (sq & 7) + 1;
    if (g_pions[sq] == PAWN) {
        if (r > pawn_rank[0][x])
            pawn_rank[0][x] = r;
    } else if (g_pions[sq] == -PAWN) {
        if (r < pawn_rank[1][x])
            pawn_rank[1][x] = r;
    }
}

void update_pawn_rank()
{
    for (int x = 0; x < 10; x++) {
        pawn_rank[0][x] = 0;
        pawn_rank[1][x] = 7;
    }
    for (int sq = 63; sq >= 0; sq--)
        note_pawn(sq);
}

// Rows 1 to 6 of file a, where pawns stand; shifted by the file for the others.
constexpr uint64_t PAWN_ROWS_OF_FILE_A = 0x0001010101010100ULL;

// The rescan of one file, read off the pawns' square sets: the rearmost
// white pawn is the highest square of the file, the rearmost black pawn
// the lowest.
void update_pawn_rank_col(int sq)
{
    const int f = sq & 7;
    const uint64_t file = PAWN_ROWS_OF_FILE_A << f;
    const uint64_t white = squares_of_code(PAWN) & file;
    const uint64_t black = squares_of_code(-PAWN) & file;
    pawn_rank[0][f + 1] = white != 0 ? (63 - __builtin_clzll(white)) >> 3 : 0;
    pawn_rank[1][f + 1] = black != 0 ? __builtin_ctzll(black) >> 3 : 7;
}

void update_piece_squares()
{
    for (uint64_t &set : piece_squares)
        set = 0;
    for (int sq = 0; sq < 64; sq++)
        squares_of_code(g_pions[sq]) |= uint64_t{1} << sq;
}

void maj_materiel()
{
    score_materiel_piece[0] = fn_score_materiel_piece(WHITE);
    score_materiel_piece[1] = fn_score_materiel_piece(BLACK);
    score_materiel_pion[0] = fn_score_materiel_pion(WHITE);
    score_materiel_pion[1] = fn_score_materiel_pion(BLACK);
    WhiteMinors = fn_cpt_minors(WHITE);
    BlackMinors = fn_cpt_minors(BLACK);
    WhiteMajors = fn_cpt_majors(WHITE);
    BlackMajors = fn_cpt_majors(BLACK);
    update_pawn_rank();
    update_piece_squares();
}
