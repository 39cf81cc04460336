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
// The castling move of the side to move that the castling text names, with
// the squares its coordinate text has: in Chess960 the king onto the rook
// of that right, else the king's move of two files. False for another text
// or a right the game lacks; legality is not asked.
bool read_castling_text(const char *word, move *m);
// The move that the squares of a coordinate text name on the board, with
// the promotion piece of the letter behind them: castling, written as the
// king's move of two files in standard chess (e1g1), becomes the king's
// move onto its rook. In standard chess the king onto its own rook is no
// move's text: its to is -1, as it is for a square that is -1.
move move_of_text_squares(int from, int to, char letter);
// Reads a coordinate text ("e2e4", "e7e8q", "e1g1") into the move it names
// on the board (move_of_text_squares); false when the text does not start
// with two squares, or names no move. Legality is not asked.
bool read_move_text(const char *text, move *m);

// The texts of moves: format_move, format_coordinates and format_squares
// write into one static buffer that the next call overwrites, format_line
// into one of its own. All but format_squares judge the move on the board,
// which must show the position it is played from.
// The text of m in the game's score: a promotion judged by the pawn on its
// origin square; castling e1g1 in standard chess, and in Chess960 "O-O" or
// "O-O-O" outside UCI, whose interfaces write it as the king taking its
// rook ("e1h1").
const char *format_move(move m);
// The coordinates of m as the thinking lines show it in every protocol:
// a promotion judged by its promote field, castling e1g1 in standard chess
// and the king taking its rook in Chess960.
const char *format_coordinates(move m);
// A line of moves from the board's position, each as format_coordinates
// gives it on the position it is played from, each behind a space. The
// board is as before afterwards. The moves past one that is not legal
// there are written as format_squares writes them.
const char *format_line(const move *line, int count);

// The squares of m as they are, with the letter of a promote field: for
// moves that hold no castling (the book's), whatever the board shows.
const char *format_squares(move m);
