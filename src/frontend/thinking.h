// The thinking line of each completed iteration, in the current mode's form.
#pragma once

// Prints the line for an iteration of depth (tenths of a ply) and score,
// when thinking is shown and the search was not stopped; line numbers the
// lines of a search that reports several (UCI "multipv"), 0 for one line.
// A line of several is printed after a stop too (its search is complete),
// except in analysis.
void print_thinking(int depth, int score, int line = 0);
