// Principal-variation alpha-beta search with null move, check extension,
// killers, history and the input/clock poll every 1024 nodes.
#pragma once

#include "board/board.h"

constexpr int INFINITE_SCORE = 32767;
constexpr int MATE_SCORE_BOUND = 32000;  // beyond +-32000 a score is a mate score
constexpr int null_min = 20;             // null-move reductions, tenths of a ply
constexpr int null_max = 30;
constexpr int POLL_MASK = 1023;          // poll when the low ten bits of nodes are 0

extern int nodes;
extern bool stop_search;
extern move pv[MAX_PLY][MAX_PLY];
extern int pv_length[MAX_PLY];
extern move killer1[MAX_PLY];
extern move killer2[MAX_PLY];
extern int history[64][64];
extern bool follow_pv;
extern bool pv_found;
extern int root_depth;

int alphabeta(int depth, int alpha, int beta, bool null_ok);
void update_pv(move m);
void sort(int first, int last);
// The input and clock poll, made by alphabeta and quiesce whenever the node
// count is a multiple of 1024; true when the search must stop.
bool poll_input_and_clock();
