// Making and taking back moves; the only way the position changes.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/hash.h"

// Plays m; false (and the position as before) when it leaves the mover's
// king attacked or the history stack is full. The board, the bookkeeping of
// material.h and position_key change together.
bool make_move(move m);

// Takes back the last move made.
void unmake_move();

// The key make_move gives m in the usual case: the piece leaves from and
// takes to, the side changes, the en-passant square lapses. Castling, a
// promotion, a double step, an en-passant capture and lost castling rights
// give another key; the search uses this one only to ask the memory early
// for a table entry.
inline uint64_t usual_key_after(const move &m)
{
    const int piece = pos.board[m.from];
    uint64_t key = pos.position_key ^ side_key ^ zobrist.square[piece + 6][m.from] ^
                   zobrist.square[pos.board[m.to] + 6][m.to] ^ zobrist.square[piece + 6][m.to];
    if (pos.ep_square != -1)
        key ^= ep_keys[pos.ep_square];
    return key;
}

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
