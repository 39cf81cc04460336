// The built-in opening book and its switches.
#pragma once

#include "board/board.h"

constexpr int BOOK_LINES = 22;
constexpr int BOOK_LINE_PLIES = 36;

// Each ply is {from, to}; a line ends at its first {0, 0}.
extern const int book[BOOK_LINES][BOOK_LINE_PLIES][2];

extern bool book_enabled;  // the user's choice, kept from game to game
extern bool use_book;         // consulted in the current game

// Fills candidates (at most BOOK_LINES) with the distinct book moves for
// the game in undo_stack, in order of first appearance; returns their count.
// With a book file set, the file's moves for the position that can be drawn.
int book_candidates(int candidates[BOOK_LINES][2]);
// A book move for the game in undo_stack, chosen at random among the
// candidates, into *chosen (from, to and promote); false when there is none.
// With a book file set, the file's move for the position instead.
bool book_move(move *chosen);
