// Material and pawn-file counters, kept in step with the board by
// domove/undomove so that neither the evaluation nor the search recounts.
#pragma once

extern const int g_valeur_piece[7];

extern int score_materiel_piece[2];
extern int score_materiel_pion[2];
extern int WhiteMinors;
extern int BlackMinors;
extern int WhiteMajors;
extern int BlackMajors;
extern int pawn_rank[2][10];

int fn_score_materiel_piece(int side);
int fn_score_materiel_pion(int side);
int fn_cpt_minors(int side);
int fn_cpt_majors(int side);
void update_pawn_rank();
void update_pawn_rank_col(int sq);
void maj_materiel();
