// What the search keeps along the line it is searching and what the move
// generator reads back for ordering: node count, deepest ply, table hits,
// stop flag, principal variation, killers, history, table moves.
#pragma once

#include "board/board.h"
#include "board/movegen.h"
#include "search/limits.h"

constexpr int INFINITE_SCORE = 32767;
constexpr int MATE_SCORE_BOUND = 32000;  // beyond +-32000 a score is a mate score

extern __thread long long nodes;
extern __thread int seldepth;
extern __thread long long tbhits;
extern __thread bool stop_search;
extern __thread move pv[MAX_PLY][MAX_PLY];
extern __thread int pv_length[MAX_PLY];
extern __thread move killer1[MAX_PLY];
extern __thread move killer2[MAX_PLY];
extern __thread int history[64][64];
extern __thread bool follow_pv;
extern __thread move hash_move[MAX_PLY];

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
extern __thread root_exclusions root_left_out;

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
    return (root_left_out.only_count != 0 && !is_listed(m, root_left_out.only, root_left_out.only_count)) ||
           is_listed(m, root_left_out.searched, root_left_out.searched_count);
}

// The hints that order the moves of the node at the current ply.
inline ordering_hints hints_at_ply()
{
    return {hash_move[ply], killer1[ply], killer2[ply], follow_pv ? pv[0][ply] : move{-1, -1, 0, 0}, history};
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
    move *chosen = &move_stack[first];
    for (move *m = chosen, *end = &move_stack[last]; m < end; m++) {
        const bool better = m->score > best;
        best = better ? m->score : best;
        chosen = better ? m : chosen;
    }
    // The move is returned from the copy, not read back from the stack just
    // written, which would wait for the store.
    const move picked = *chosen;
    *chosen = move_stack[first];
    move_stack[first] = picked;
    return picked;
}
