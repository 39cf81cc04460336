// Principal-variation alpha-beta search with null move, check extension,
// killers, history and the input/clock poll every 1024 nodes.
#pragma once

#include "board/board.h"

constexpr int NULL_REDUCTION_MIN = 20;  // null-move reductions, tenths of a ply
constexpr int NULL_REDUCTION_MAX = 30;

constexpr int ROOT_MOVES_MAX = 256;  // more than any position has

extern int root_depth;
// The root moves the search may play (UCI "searchmoves"), matched on
// from, to and promote; a count of 0 leaves every move in.
extern move root_moves[ROOT_MOVES_MAX];
extern int root_move_count;

int alphabeta(int depth, int alpha, int beta, bool null_ok);
