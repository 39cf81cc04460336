// The moves of the game, as the commands play them and take them back:
// the position each leaves is the root of the next search.
#pragma once

#include "board/board.h"

// Plays m as the game's next move (the oldest history goes first once the
// game is long, make_room_in_history); false, and the game as it was, when
// m leaves the mover's king attacked.
bool play_game_move(move m);

// Takes back the game's last move.
void take_back_game_move();
