// Principal-variation alpha-beta search with null move, check extension,
// killers, history and the input/clock poll every 1024 nodes.
#pragma once

constexpr int null_min = 20;  // null-move reductions, tenths of a ply
constexpr int null_max = 30;

extern int root_depth;

int alphabeta(int depth, int alpha, int beta, bool null_ok);
