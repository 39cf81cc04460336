// Game-end detection and the result lines.
#pragma once

#include "board/board.h"

// The first generated move that make_move accepts, in generation order.
// Uses the move stack at the current ply.
bool find_legal_move(move *found);
void print_result();
