// Constant board geometry: the 10x12 mailbox and its inverse, knight and
// king target lists, slider directions and castling masks.
#pragma once

extern const int mailbox[120];
extern const int mailbox_index[64];
extern const int rook_steps[4];
extern const int bishop_steps[4];
extern const int knight_targets[64][8];
extern const int king_targets[64][8];
extern const int castling_right_masks[64];
// flip[s]: the square mirrored across the middle rank, so that a Black
// piece reads White's square tables.
extern const int flip[64];

// The squares of each ray, nearest first, ended by -1: rays.sq[s][d] for
// square s and direction d, 0..3 the rook directions in the order of
// rook_steps (up, down, left, right), 4..7 the bishop directions in the
// order of bishop_steps (up-right, down-right, down-left, up-left). The same
// walk as the mailbox gives, without its border test at every step.
struct ray_table {
    signed char sq[64][8][8];
};
extern const ray_table rays;
constexpr int RAY_UP_RIGHT = 4;  // first bishop direction
