// The thinking lines, in the current mode's form: each completed
// iteration's, and under UCI the progress of a long search inside a depth.
#pragma once

#include "board/board.h"
#include "search/search.h"

// Prints the line for an iteration of depth (tenths of a ply) and score,
// when thinking is shown and the search was not stopped; line numbers the
// lines of a search that reports several (UCI "multipv"), 0 for one line.
// A line of several is printed after a stop too (its search is complete),
// except in analysis.
void print_thinking(int depth, int score, int line = 0);
// UCI's "currmove" line of the root move m, number in the order searched,
// once the search has run a second (on_root_move).
void print_root_move(move m, int number);
// UCI's info line of a root search that failed high or low, its score
// marked "lowerbound" or "upperbound", once the search has run a second
// (on_failed_score).
void print_failed_score(int depth, int score, score_bound bound, const move *line, int length, int number);
