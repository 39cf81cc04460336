// Iterative deepening at the root, and the thinking lines.
#pragma once

#include "board/board.h"

extern move best_move;    // the move to play; all zero: none
extern move ponder_move;  // the expected reply; all zero: none
extern int search_active; // searches running (nested ones included)

void search();
void print_thinking(int depth, int score);
