// What one search may do: the command that starts thinking builds the
// limits from the session's settings and its own words and hands them to
// search(); nothing of them outlives that search.
#pragma once

#include "board/board.h"

// Depth inside the search runs in tenths of a ply, so that an extension
// can be a fraction of one.
constexpr int ONE_PLY = 10;

// A depth limit that never binds: the search stops at MAX_PLY - 1 anyway.
constexpr int FULL_DEPTH = 64;
// The longest budget, which keeps the deadline inside the clock's range:
// the budget of searches that only a command ends (analysis, "go infinite").
constexpr long long MAX_BUDGET_MS = 2000000000;

constexpr int ROOT_MOVES_MAX = 256;  // more than any position has
constexpr int MULTIPV_MAX = 64;      // lines one search may report

struct search_limits {
    int depth = FULL_DEPTH;              // plies
    long long budget_ms = MAX_BUDGET_MS; // from the start of the search to its deadline
    long long nodes = 0;                 // the search stops at this count; 0: no limit
    int mate = 0;                        // it stops at a mate in at most this many moves; 0: no limit
    bool book = false;                   // a book move may answer instead of a search
    // Lines reported per iteration, each the best of the root moves the
    // lines before it left out; the first is played. 1 .. MULTIPV_MAX.
    int multipv = 1;
    // A playing level's mistakes (all 0 at full strength): each line's
    // score is blurred by a normal error of this many centipawns before
    // the best blurred line is played, and with blunder_percent the move
    // is drawn among all the lines instead. A mate in at most sure_mate
    // moves is always played.
    int blur_cp = 0;
    int blunder_percent = 0;
    int sure_mate = 0;
    // The least time a level spends on a move, however soon its search
    // ends: a person's time, in ms from the start of the search; 0: none.
    long long think_ms = 0;
    int threads = 1;                     // the main thread and its helpers
    bool modern = false;                 // the modern search and the tuned evaluation play
    // The modern search's soft limit from the clock: it starts no depth
    // that it expects to end beyond this; 0: no soft limit.
    long long soft_ms = 0;
    // The root moves the search may play (UCI "searchmoves"), matched on
    // from, to and promote; a count of 0 leaves every move in.
    int root_move_count = 0;
    move root_moves[ROOT_MOVES_MAX];
};
