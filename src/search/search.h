// Iterative deepening at the root, and the thinking lines.
#pragma once

#include "board/board.h"

extern move best_coup;    // the move to play; all zero: none
extern move ponder_coup;  // the expected reply; all zero: none
extern int search_active; // searches running (nested ones included)

void search();
void PrintThinking(int depth, int score);
