// Principal-variation alpha-beta search with null move, check extension,
// killers, history and the input/clock poll every 1024 nodes.
#pragma once

#include "board/board.h"
#include "search/limits.h"

constexpr int NULL_REDUCTION_MIN = 2 * ONE_PLY;  // null-move reductions
constexpr int NULL_REDUCTION_MAX = 3 * ONE_PLY;

// Called by the main thread as the root's search takes up each legal root
// move, the board showing the root, numbered from 1 in the order searched;
// nullptr: nothing.
extern void (*on_root_move)(move m, int number);

int alphabeta(int depth, int alpha, int beta, bool null_ok);
