// Opening books in the Polyglot format: a file of 16-byte entries (key,
// move, weight, learn, each highest byte first), sorted by key.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int BOOK_PATH_SIZE = 1024;
// The most moves one position of a book file offers that are kept.
constexpr int BOOK_FILE_MOVES_MAX = 64;

extern char book_file_path[BOOK_PATH_SIZE];  // "": no book file
extern bool book_best_move;                   // the heaviest move, not a weighted draw

// The Polyglot key of the current position.
uint64_t polyglot_key();

// Reads the book at path into memory in place of the one held; "" drops
// it. nullptr when done, else why it was refused (no book file is held
// then).
const char *load_book_file(const char *path);
bool book_file_loaded();
// Whether the file says, in its header, that it holds Chess960 positions.
bool book_file_is_chess960();

// The legal moves the book file gives the current position, with their
// weights, into moves and weights (at most BOOK_FILE_MOVES_MAX); their count.
int book_file_moves(move moves[], int weights[]);
// The index that a draw r picks among count weights, each in proportion to
// its weight (the heaviest when best); -1 when all weigh nothing.
int pick_book_index(const int weights[], int count, bool best, uint64_t r);
// A move of the book file for the current position, by Book Best Move or a
// weighted draw; false when the file has none to play (or, in Chess960,
// is not a Chess960 book).
bool book_file_move(move *chosen);
