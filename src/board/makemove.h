// Making and taking back moves; the only way the position changes.
#pragma once

#include "board/board.h"

// Plays m; false (and the position as before) when it leaves the mover's
// king attacked or the history stack is full.
bool make_move(move m);

// As make_move, without working out the new key: for the searches that never
// read it (the quiescence search and perft have no table and no repetition
// test). position_key keeps the key of an earlier position until the caller sets
// it with full_key() or unmake_move takes the move back.
bool domove_unkeyed(move m);

void unmake_move();

// Game-level moves (not the search's) call this first: once the game
// fills the history stack so far that a search would have no room left,
// the oldest entries are dropped. Repetitions only look back to the last
// irreversible move, so nothing they need is lost.
void make_room_in_history();
