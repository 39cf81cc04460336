#include "search/ponder.h"

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/commands.h"
#include "frontend/wbplay.h"
#include "frontend/winboard.h"
#include "search/search.h"
#include "search/timecontrol.h"


bool option_use_pondering = false;
bool is_pondering = false;
bool ponder_ended = true;
bool ponder_etait_juste = false;
char ponder_jouer_coup[INPUT_LINE_SIZE];
bool revenir_dans_go = false;
bool revenir_dans_hint = false;
bool revenir_dans_undo = false;
bool revenir_dans_remove = false;

// A guess from an earlier line may not fit the position: it must be one
// of the generated moves, and legal.
static bool play_guess(move guess)
{
    if (!is_generated_move(guess))
        return false;
    make_room_in_history();
    return domove(guess);
}

void ponder()
{
    is_pondering = false;
    ponder_etait_juste = false;
    ponder_ended = false;

    if ((ponder_coup.from == 0 && ponder_coup.to == 0) || g_end_game)
        return;

    is_pondering = true;
    if (!play_guess(ponder_coup)) {
        is_pondering = false;
        return;
    }
    ply = 0;

    set_deadline(PONDER_BUDGET_MS);
    search();
    ponder_ended = true;

    // "new" ends the game: a command that interrupted the pondering before
    // it must not act in the next game.
    if (cmd_new_requested) {
        is_pondering = false;
        revenir_dans_go = false;
        revenir_dans_hint = false;
        revenir_dans_undo = false;
        revenir_dans_remove = false;
        ply = 0;
        return;
    }
    if (is_pondering)
        return;

    if (ponder_etait_juste) {
        if (force_mode) {
            ponder_etait_juste = false;
            return;
        }
        WB_go(nullptr);
        return;
    }

    undomove();
    ply = 0;
    if (revenir_dans_go) {
        WB_go(nullptr);
    } else if (revenir_dans_hint) {
        WB_hint(nullptr);
    } else if (revenir_dans_undo) {
        WB_undo(nullptr);
    } else if (revenir_dans_remove) {
        WB_remove(nullptr);
    } else {
        WB_usermove(ponder_jouer_coup);
    }
}
