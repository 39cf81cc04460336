// Constant board geometry: the 10x12 mailbox and its inverse, knight and
// king target lists, slider directions and castling masks.
#pragma once

extern const int tab120[120];
extern const int tab64[64];
extern const int moves_tour[4];
extern const int moves_fou[4];
extern const int TblCav[64][8];
extern const int TblRoi[64][8];
extern const int castling_right_masks[64];

// The squares of each ray, nearest first, ended by -1: rays.sq[s][d] for
// square s and direction d, 0..3 the rook directions in the order of
// moves_tour (up, down, left, right), 4..7 the bishop directions in the
// order of moves_fou (up-right, down-right, down-left, up-left). The same
// walk as the mailbox gives, without its border test at every step.
struct ray_table {
    signed char sq[64][8][8];
};
extern const ray_table rays;
constexpr int RAY_UP_RIGHT = 4;  // first bishop direction
