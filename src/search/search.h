// Iterative deepening at the root.
#pragma once

#include "board/board.h"

extern move best_move;    // the move to play; all zero: none
extern move ponder_move;  // the expected reply; all zero: none
extern int search_active; // searches running (nested ones included)

// Called after every iteration with its depth (tenths of a ply) and score,
// for the thinking line that the front end prints; nullptr: nothing.
extern void (*on_iteration)(int depth, int score);

// A book move when the book is in use and has one, else search_position().
void search();
// Iterative deepening on the position, the book left out, until depth_limit,
// the deadline, node_limit or a mate within mate_limit, or a stop.
void search_position();
