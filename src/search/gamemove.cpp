#include "search/gamemove.h"

#include "board/makemove.h"

// make_move and unmake_move count the search's plies; a game move leaves
// the root, ply 0.
bool play_game_move(move m)
{
    make_room_in_history();
    const bool played = make_move(m);
    pos.ply = 0;
    return played;
}

void take_back_game_move()
{
    unmake_move();
    pos.ply = 0;
}
