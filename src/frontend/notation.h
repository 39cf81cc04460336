// Coordinate move notation: "e2e4", "e7e8q".
#pragma once

#include "board/board.h"

char file_letter(int sq);
int rank_digit(int sq);
int file_of_letter(char c);
int rank_offset_of_digit(char c);
// Reads a square from a file letter and a rank digit; -1 if either is bad.
int read_square(char file, char rank);
// Whether word has the shape of a move in this notation: two squares, then
// for a promotion a lower-case piece letter (q, r, b or n). Legality is not
// asked.
bool is_move_text(const char *word);
// The promotion piece of a move from -> to with the letter behind its
// squares: 0 unless a pawn on from reaches its last rank, then the knight,
// rook or bishop the letter names, and a queen for any other letter.
int promotion_piece(int from, int to, char letter);
// Whether word is castling in the notation of the game's score: "O-O" or
// "O-O-O" (zeros too), as xboard writes Chess960 castling.
bool is_castling_text(const char *word);
// The castling move of the side to move that the castling text names: in
// Chess960 the king's move onto the rook of that right, else the king's
// move of two files. False for another text or a right the game lacks;
// legality is not asked.
bool read_castling_text(const char *word, move *m);
// The text of m, judged a promotion by the pawn on its origin square.
// Chess960 castling is "O-O" or "O-O-O" outside UCI, whose interfaces
// write it as the king taking its rook ("e1h1").
// The result lives in a static buffer that the next call overwrites.
const char *format_move(move m);
// The text of m judged a promotion by its promote field, for the moves of
// the search's line, whose origin squares the board no longer shows. The
// same static buffer as format_move.
const char *format_line_move(move m);
