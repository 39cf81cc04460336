// King terms of the evaluation and the closeness table dist.
#pragma once

// dist[a][b] = 7 - Chebyshev distance between squares a and b.
extern int dist[64][64];
extern const int bonuscase_roi[64];
extern const int bonuscase_roi_engame[64];

void InitDistance();
int eval_lkp(int x);
int eval_dkp(int x);
int evaluer_roi_blanc();
int evaluer_roi_noir();
// The term of a king on square k, from its own side's point of view.
int king_term_white(int k);
int king_term_black(int k);
