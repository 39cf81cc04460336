// Moves as people write them: standard algebraic notation ("e4", "Nf3",
// "exd5", "O-O", "e8=Q"), read against the legal moves of the position.
#pragma once

#include "board/board.h"

enum san_reading {
    SAN_NOT_SAN,    // the word is not written as a move
    SAN_NO_MOVE,    // written as a move, but no legal move fits it
    SAN_ONE_MOVE,   // exactly one legal move fits it: *found
    SAN_AMBIGUOUS,  // several legal moves fit it
};

// Whether word is written as a move in this notation; the board is not
// read, so a search may be running.
bool is_san_text(const char *word);
// Reads word: a piece letter (K, Q, R, B, N; none for a pawn), the file,
// rank or square it leaves when needed, an optional capture mark "x", the
// square it reaches, a promotion piece ("=Q" or "Q"; none means a queen),
// and check and comment marks ("+", "#", "!", "?") left aside; castling as
// "O-O" or "O-O-O" (zeros too). *found gets from, to and promote.
san_reading read_san(const char *word, move *found);
