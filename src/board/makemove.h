// Making and taking back moves; the only way the position changes.
#pragma once

#include "board/board.h"

// Plays m; false (and the position as before) when it leaves the mover's
// king attacked or the history stack is full. The board, the bookkeeping of
// material.h and position_key change together.
bool make_move(move m);

// Takes back the last move made.
void unmake_move();

// The null move of the search: the side to move passes, the en-passant
// square lapses. It takes no history entry and no ply; the record it
// returns gives unmake_null_move what it needs.
struct null_move_record {
    int ep_square;
    uint64_t key;
};
null_move_record make_null_move();
void unmake_null_move(const null_move_record &r);

// Game-level moves (not the search's) call this first: once the game
// fills the history stack so far that a search would have no room left,
// the oldest entries are dropped. Repetitions only look back to the last
// irreversible move, so nothing they need is lost.
void make_room_in_history();
