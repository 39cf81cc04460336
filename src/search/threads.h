// The helper threads of a search ("lazy SMP"): each searches the root of
// the main thread's search alongside it, with its own position and search
// line (pos and sl, taken whole from the root at every search) and its own
// pawn table, and shares only the transposition table, so that the main
// thread finds what they have searched. The main thread alone reads input,
// prints and answers; it stops the helpers when its own search ends. The
// helpers are made when a search first needs them and wait between
// searches; an exit handler ends them.
#pragma once

#include "search/limits.h"

constexpr int THREADS_MAX = 64;

// Wakes count - 1 helpers (making those the pool lacks) on the position on
// the board, each running work(limits, its number from 1).
void start_helpers(int count, const search_limits &limits, void (*work)(const search_limits &, int));
// Stops the helpers at their next poll and waits until every one woken is
// idle again; nothing when none runs.
void stop_helpers();
// The nodes the running helpers have counted so far (at their last poll).
long long helper_nodes();
// The endgame-table hits of the running helpers (at their last poll).
long long helper_tbhits();
// A helper's poll: publishes its node and table-hit counts; true when it must stop.
bool helper_poll();
