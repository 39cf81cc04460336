// What a thread's search keeps along the line it is searching, in one
// record per thread (sl), and what the move generator reads back for
// ordering: node count, deepest ply, table hits, stop flag, principal
// variation, killers, history, table moves.
#pragma once

#include "board/board.h"
#include "board/movegen.h"
#include "search/limits.h"

constexpr int INFINITE_SCORE = 32767;
constexpr int MATE_SCORE_BOUND = 32000;  // beyond +-32000 a score is a mate score

// The root moves the search leaves out; the root of alphabeta alone reads
// them. When only_count is not 0, every move but those of `only` (the
// limits' root moves); and in a search of several lines, the first moves
// of the lines already searched at the depth being searched.
struct root_exclusions {
    const move *only;
    int only_count;
    int searched_count;
    move searched[MULTIPV_MAX];
};

// One line of the deepening: a root move's principal variation and score.
struct root_line {
    int score;
    int length;  // 0: the root's search gave no move, and moves[0] is no_move
    move moves[MAX_PLY];
    move reply;  // the move expected after moves[0]; no_move: none
};

// What one thread's search keeps, as one value. A helper starts each search
// from a fresh one; every search clears what it reads before writing it
// (start_deepening).
struct search_line {
    long long nodes;                     // counted nodes of the current search
    // The node count of the next poll: the next multiple of 1024, or a node
    // limit that comes before it. A new search sets it to 0.
    long long next_poll;
    long long tbhits;                    // endgame-table probes that gave a result, this search
    bool stop_search;                    // the clock ran out: unwind and discard
    bool follow_pv;                      // still walking down the previous iteration's line
    int root_depth;                      // current iteration in plies; caps extensions
    int seldepth;                        // deepest ply of a counted node in the depth being searched
    move pv[MAX_PLY][MAX_PLY];           // row p: best line from ply p, columns p .. pv_length[p] - 1
    int pv_length[MAX_PLY];
    move killer1[MAX_PLY];               // per ply, the newest quiet move that raised alpha
    move killer2[MAX_PLY];               // and the one before it
    int history[64][64];                 // [from][to] credit of quiet moves that raised alpha
    move hash_move[MAX_PLY];             // per ply, the move the table holds for the node (from == -1: none)
    root_exclusions root_left_out;
    const search_limits *active_limits;  // the limits of the running search; nullptr between searches
    // The lines of the deepening, best first: one, or as many as the search
    // reports (a helper deepens one line). The last completed depth's lines
    // (with a depth cut short by a stop, its completed lines first): they
    // start the next depth's, and the first is played.
    root_line lines[MULTIPV_MAX];
    int line_count;
    // The depth being searched: its completed lines, in the order searched.
    root_line depth_lines[MULTIPV_MAX];
    int depth_line_count;
    int helper_number;                   // 0 in the main thread, 1 .. in the helpers
};

// This thread's search line, __thread as the position is (board.h).
extern __thread search_line sl;

// Whether m is among list[0 .. count - 1], its promotion piece included.
inline bool is_listed(const move &m, const move *list, int count)
{
    for (int j = 0; j < count; j++) {
        if (same_move(m, list[j]) && m.promote == list[j].promote)
            return true;
    }
    return false;
}

// Whether the search leaves m out at the root.
inline bool left_out_at_root(const move &m)
{
    // The record is named at each use, not bound to a reference: GCC 12's
    // UndefinedBehaviorSanitizer tests a reference to thread-local data for
    // null on stale flags and reports a null that is not there.
    return (sl.root_left_out.only_count != 0 && !is_listed(m, sl.root_left_out.only, sl.root_left_out.only_count)) ||
           is_listed(m, sl.root_left_out.searched, sl.root_left_out.searched_count);
}

// The root's own step: the moves the search leaves out come off the
// root's list. The others keep their order, so that they are picked as in
// a list that never held the moves left out.
void leave_out_root_moves();

// The hints that order the moves of the node at the current ply.
inline ordering_hints hints_at_ply()
{
    return {sl.hash_move[pos.ply], sl.killer1[pos.ply], sl.killer2[pos.ply], sl.follow_pv ? sl.pv[0][pos.ply] : move{-1, -1, 0, 0}, sl.history};
}

// Makes the move at ply the head of pv[ply], followed by pv[ply + 1].
void update_pv(move m);
// Brings the best-scored move of move_stack[first .. last - 1] to first,
// the first of equal scores, and returns it. Inline: the search calls it
// for every move.
inline move pick_best_move(int first, int last)
{
    // A pointer walk: the scan is a hot loop, and indices cost a sign
    // extension. No branch on the scores: which move is best so far is
    // unpredictable, and conditional moves never mispredict.
    int best = -1;
    move *chosen = &pos.move_stack[first];
    for (move *m = chosen, *end = &pos.move_stack[last]; m < end; m++) {
        const bool better = m->score > best;
        best = better ? m->score : best;
        chosen = better ? m : chosen;
    }
    // The move is returned from the copy, not read back from the stack just
    // written, which would wait for the store.
    const move picked = *chosen;
    *chosen = pos.move_stack[first];
    pos.move_stack[first] = picked;
    return picked;
}
