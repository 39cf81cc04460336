// Principal-variation alpha-beta search with null move, check extension,
// killers, history and the input/clock poll every 1024 nodes.
#pragma once

constexpr int NULL_REDUCTION_MIN = 20;  // null-move reductions, tenths of a ply
constexpr int NULL_REDUCTION_MAX = 30;

extern int root_depth;

int alphabeta(int depth, int alpha, int beta, bool null_ok);
