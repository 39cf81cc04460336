#include "eval/king.h"

#include <cstdlib>

#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/material.h"

constexpr int FULL_PIECE_MATERIAL = 3120;   // queen, two rooks, two bishops, two knights
constexpr int STRONG_OPPOSITION = 1200;     // above this the king hides

int dist[64][64];

// King against strong opposition, White's view, 8 per rank from rank 8.
const int bonuscase_roi[64] = {
    -60, -60, -60, -60, -60, -60, -60, -60,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -40, -40, -40, -40, -40, -40, -40, -40,
      0,   0, -15, -15, -15, -15,   0,   0,
      0,  10,  10,   8,  10,   8,  10,   0,
};

// Endgame king: the centre is best.
const int bonuscase_roi_engame[64] = {
     0, 10, 20, 30, 30, 20, 10,  0,
    10, 20, 30, 40, 40, 30, 20, 10,
    20, 30, 40, 50, 50, 40, 30, 20,
    30, 40, 50, 60, 60, 50, 40, 30,
    30, 40, 50, 60, 60, 50, 40, 30,
    20, 30, 40, 50, 50, 40, 30, 20,
    10, 20, 30, 40, 40, 30, 20, 10,
     0, 10, 20, 30, 30, 20, 10,  0,
};

void InitDistance()
{
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            int df = std::abs((a & 7) - (b & 7));
            int dr = std::abs((a >> 3) - (b >> 3));
            dist[a][b] = 7 - (df > dr ? df : dr);
        }
    }
}

int eval_lkp(int x)
{
    int s = 0;
    switch (pawn_rank[0][x]) {
    case 6: break;
    case 5: s -= 30; break;
    case 0: s -= 80; break;
    default: s -= 60; break;
    }
    switch (pawn_rank[1][x]) {
    case 7: s -= 15; break;
    case 5: s -= 10; break;
    case 4: s -= 5; break;
    default: break;
    }
    return s;
}

int eval_dkp(int x)
{
    int s = 0;
    switch (pawn_rank[1][x]) {
    case 1: break;
    case 2: s -= 30; break;
    case 7: s -= 80; break;
    default: s -= 60; break;
    }
    switch (pawn_rank[0][x]) {
    case 0: s -= 15; break;
    case 2: s -= 10; break;
    case 3: s -= 5; break;
    default: break;
    }
    return s;
}

// Centre king: 0 for a file closed by both colours, -20 open, -9 half open,
// over the king's file and its two neighbours (columns f .. f + 2).
static int centre_files(int f)
{
    int s = 0;
    for (int x = f; x <= f + 2; x++) {
        bool white = pawn_rank[0][x] != 0;
        bool black = pawn_rank[1][x] != 7;
        if (!white && !black)
            s -= 20;
        else if (white != black)
            s -= 9;
    }
    return s;
}

static const int flank_columns[6] = {1, 2, 3, 6, 7, 8};  // files a, b, c, f, g, h

int evaluer_roi_blanc()
{
    const int k = g_king_pos[2];
    const int f = k & 7;
    int s = bonuscase_roi[k];
    if (f <= 2) {
        s += eval_lkp(1) + eval_lkp(2) + eval_lkp(3) / 2;
    } else if (f >= 5) {
        s += eval_lkp(8) + eval_lkp(7) + eval_lkp(6) / 2;
    } else {
        s += centre_files(f);
        if (!g_blanc_a_roque && (castling_rights & 3)) {
            for (int x : flank_columns) {
                if (pawn_rank[0][x] != 6)
                    s -= 15;
            }
        }
    }
    s = s * score_materiel_piece[1] / FULL_PIECE_MATERIAL;
    if (!g_blanc_a_roque) {
        s -= 10;
        if (!(castling_rights & 2))
            s -= 4;
        if (!(castling_rights & 1))
            s -= 6;
        if (!(castling_rights & 3))
            s -= 20;
    }
    return s;
}

int evaluer_roi_noir()
{
    const int k = g_king_pos[0];
    const int f = k & 7;
    int s = bonuscase_roi[flip[k]];
    if (f <= 2) {
        s += eval_dkp(1) + eval_dkp(2) + eval_dkp(3) / 2;
    } else if (f >= 5) {
        s += eval_dkp(8) + eval_dkp(7) + eval_dkp(6) / 2;
    } else {
        s += centre_files(f);
        if (!g_noir_a_roque && (castling_rights & 12)) {
            for (int x : flank_columns) {
                if (pawn_rank[1][x] != 1)
                    s -= 15;
            }
        }
    }
    s = s * score_materiel_piece[0] / FULL_PIECE_MATERIAL;
    if (!g_noir_a_roque) {
        s -= 10;
        if (!(castling_rights & 8))
            s -= 4;
        if (!(castling_rights & 4))
            s -= 6;
        if (!(castling_rights & 12))
            s -= 20;
    }
    return s;
}

int king_term_white(int k)
{
    const int b = g_king_pos[0];
    if (score_materiel_piece[1] > STRONG_OPPOSITION)
        return evaluer_roi_blanc();
    if (score_materiel_piece[1] == 0 && score_materiel_piece[0] > 0)
        return 6 * dist[k][b];
    return bonuscase_roi_engame[k];
}

int king_term_black(int k)
{
    const int w = g_king_pos[2];
    if (score_materiel_piece[0] > STRONG_OPPOSITION)
        return evaluer_roi_noir();
    if (score_materiel_piece[0] == 0 && score_materiel_piece[1] > 0)
        return 6 * dist[k][w];
    return bonuscase_roi_engame[flip[k]];
}
