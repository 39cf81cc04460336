// King terms of the evaluation and the closeness table closeness.
#pragma once

#include <cstdint>

// closeness[a][b] = 7 - Chebyshev distance between squares a and b.
extern int closeness[64][64];

void init_closeness();
int white_king_file_cover(int x);
int black_king_file_cover(int x);

// What the king terms read of the pawns (the rearmost-pawn ranks), for
// every place of a king: worked out and remembered with the pawn terms.
// Twelve bytes, so that a pawn table entry fits half a cache line: a wing
// sums at most three files' shelter and storm (-95 each), the centre three
// files (-20 each), the flank counts six files.
struct king_cover {
    int16_t wing[2][2];  // [side_index][king on files a-c, on f-h]: shelter and storm
    int8_t centre[2];    // open and half-open files around a king on d, on e
    int8_t flank[2];     // by side_index: its moved pawns of files a, b, c, f, g, h
};
king_cover king_cover_of_pawns();

int white_king_safety(const king_cover &c);
int black_king_safety(const king_cover &c);
// The term of a king on square k, from its own side's point of view.
int king_term_white(int k, const king_cover &c);
int king_term_black(int k, const king_cover &c);
