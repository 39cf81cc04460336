// Static evaluation in centipawns from the side to move's point of view.
#pragma once

// flip[s]: the square mirrored across the middle rank (s ^ 56).
extern const int flip[64];
extern const int bonuscase_pion[64];
extern const int bonuscase_cavalier[64];
extern const int bonuscase_fou[64];
extern const int bonuscase_outpost[64];

extern int g_nb_dame[2];  // queens per side, recounted by every evaluer call
extern int g_nb_fou[2];   // bishops per side, likewise

bool piece_ligne7(int code);
bool piece_ligne2(int code);
int evaluer();
