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
