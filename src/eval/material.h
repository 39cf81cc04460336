// Material and pawn-file counters, kept in step with the board by
// make_move/unmake_move so that neither the evaluation nor the search recounts.
#pragma once

#include <cstdint>

#include "board/board.h"

extern const int piece_value[7];

extern int piece_material[2];
extern int pawn_material[2];
extern int white_minors;
extern int black_minors;
extern int white_majors;
extern int black_majors;
extern int pawn_rank[2][10];
// The squares of every piece code, indexed by code + 6 (index 6: the empty squares).
extern uint64_t piece_squares[13];

inline uint64_t &squares_of_code(int code) { return piece_squares[code + 6]; }

// Puts code on sq and keeps piece_squares in step: every board write of
// make_move and unmake_move goes through here.
inline void put_piece(int sq, int code)
{
    const uint64_t bit = uint64_t{1} << sq;
    squares_of_code(board[sq]) &= ~bit;
    squares_of_code(code) |= bit;
    board[sq] = code;
}

void update_piece_squares();

int count_piece_material(int side);
int count_pawn_material(int side);
int count_minors(int side);
int count_majors(int side);
void update_pawn_rank();
void update_pawn_rank_file(int sq);
void update_material();
