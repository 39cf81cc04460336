// Pseudo-legal move generation into move_stack at the current ply, with the
// ordering score of every move computed as it is stored.
#pragma once

#include "board/board.h"

// What the search knows that orders the moves of a node. Moves are matched
// on from and to; from == -1 means none. The killers and history know a
// move by the squares its text names (written_to), the others by the move.
struct ordering_hints {
    move table_move;            // the transposition table's move
    move killer1;               // the newest quiet move that raised alpha at this ply
    move killer2;               // and the one before it
    move line_move;             // the previous iteration's move at this ply
    const int (*history)[64];   // [from][to] credit of quiet moves
};
// No hints: every quiet move scores 0 (perft, legality checks).
extern const ordering_hints no_hints;

// All moves of side_to_move; castling fully validated, own-king safety left
// to make_move. True when the hints' line move was among them.
bool gen_all_moves(const ordering_hints &hints = no_hints);
// Captures (en passant included) and promotions only, for the quiescence
// search. True when the hints' line move was among them.
bool gen_quiesce_moves(const ordering_hints &hints = no_hints);

// True when m (from, to and promote) is among the moves gen_all_moves
// gives at the current ply. Overwrites that ply's moves.
bool is_generated_move(const move &m);
