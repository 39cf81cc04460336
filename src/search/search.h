// Iterative deepening at the root.
#pragma once

#include "board/board.h"
#include "search/limits.h"

extern move best_move;    // the move to play; no_move: none
extern move ponder_move;  // the expected reply; no_move: none
extern int search_active; // searches running (nested ones included)

// Called after every iteration with its depth (tenths of a ply) and score,
// for the thinking line of pv[0] that the front end prints; nullptr:
// nothing. A search that reports several lines calls it once per line,
// numbered from 1, best first, once the depth's lines are searched (and
// for the completed lines of a depth that a stop cut short, with
// stop_search set); line is 0 when it reports one.
extern void (*on_iteration)(int depth, int score, int line);

// How a reported score bounds the true one: a root search that failed
// outside its window reports its score before it searches again.
enum class score_bound { exact, lower, upper };
// Called by the main thread when a root search of depth (tenths of a ply)
// fails high (lower: the score is at least score) or low (upper), with the
// line it expects from the root (the move that failed high and its
// reply, or the line of the depth before) and the number of the line as
// on_iteration has it; nullptr: nothing.
extern void (*on_failed_score)(int depth, int score, score_bound bound, const move *line, int length, int number);

// Thinks about the position on the board within limits, its deadline
// counted from now: a book move when the limits allow the book and it has
// one, else iterative deepening (of limits.multipv lines, the move played
// the best line, or at a level one judged through its blur) until the
// depth, the deadline, the node count or a mate short enough, or a stop;
// a level then thinks on until its limits.think_ms. With endgame tables that hold
// the root, only root moves that keep the table's result are searched.
// The answer is in best_move and ponder_move, each no_move where the
// deepening found none (nothing of an earlier search is left there) but
// for a move the tables keep; a book move leaves ponder_move as it was.
// Returns true when the book gave the move.
bool search(const search_limits &limits);
// Inside the running search (its main thread): the best root move found
// so far, no_move before the first.
move best_move_so_far();
// The nodes of the running or last search, over all its threads.
long long searched_nodes();
// The endgame-table hits of the running or last search, over all its threads.
long long searched_tbhits();
// Whether the running search can end without a command: a depth or node
// limit, or a deadline of less than an hour.
bool search_has_own_end();
