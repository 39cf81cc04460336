// Material and pawn-file counters, kept in step with the board by
// domove/undomove so that neither the evaluation nor the search recounts.
#pragma once

#include <cstdint>

#include "board/board.h"

extern const int g_valeur_piece[7];

extern int score_materiel_piece[2];
extern int score_materiel_pion[2];
extern int WhiteMinors;
extern int BlackMinors;
extern int WhiteMajors;
extern int BlackMajors;
extern int pawn_rank[2][10];
// The squares of every piece code, indexed by code + 6 (index 6: the empty squares).
extern uint64_t piece_squares[13];

inline uint64_t &squares_of_code(int code) { return piece_squares[code + 6]; }

// Puts code on sq and keeps piece_squares in step: every board write of
// domove and undomove goes through here.
inline void put_piece(int sq, int code)
{
    const uint64_t bit = uint64_t{1} << sq;
    squares_of_code(g_pions[sq]) &= ~bit;
    squares_of_code(code) |= bit;
    g_pions[sq] = code;
}

void update_piece_squares();

int fn_score_materiel_piece(int side);
int fn_score_materiel_pion(int side);
int fn_cpt_minors(int side);
int fn_cpt_majors(int side);
void update_pawn_rank();
void update_pawn_rank_col(int sq);
void maj_materiel();
