// Static evaluation in centipawns from the side to move's point of view.
#pragma once

extern const int pawn_square_bonus[64];
extern const int knight_square_bonus[64];
extern const int bishop_square_bonus[64];
extern const int outpost_square_bonus[64];

extern int queen_count[2];  // queens per side, recounted by every evaluate call
extern int bishop_count[2];   // bishops per side, likewise

bool on_seventh_rank(int code);
bool on_second_rank(int code);
int evaluate();
