// Pseudo-legal move generation into move_stack at the current ply, with the
// ordering score of every move computed as it is stored.
#pragma once

#include "board/board.h"

// All moves of side_to_move; castling fully validated, own-king safety left to make_move.
void gen_all_moves();
// Captures (en passant included) and promotions only, for the quiescence search.
void gen_quiesce_moves();

// True when m (from, to and promote) is among the moves gen_all_moves
// gives at the current ply. Overwrites that ply's moves.
bool is_generated_move(const move &m);
