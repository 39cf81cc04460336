// The built-in opening book and its switches.
#pragma once

constexpr int BOOK_LINES = 22;
constexpr int BOOK_LINE_PLIES = 36;

// Each ply is {from, to}; a line ends at its first {0, 0}.
extern const int book[BOOK_LINES][BOOK_LINE_PLIES][2];

extern bool option_use_book;  // the user's choice, kept from game to game
extern bool use_book;         // consulted in the current game

// Fills candidates (at most BOOK_LINES) with the distinct book moves for
// the game in hist_dat, in order of first appearance; returns their count.
int book_candidates(int candidates[BOOK_LINES][2]);
bool SearchBook();
int pif(int low, int count);
void WB_book(char *line);
void WB_bk(char *line);
