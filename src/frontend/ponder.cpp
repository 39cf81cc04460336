#include "frontend/ponder.h"

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/session.h"
#include "frontend/wbplay.h"
#include "search/search.h"
#include "search/timecontrol.h"

// Set by the session's reset at start-up.
bool pondering_enabled;
bool is_pondering;
bool ponder_ended;
bool ponder_hit;
char missed_guess_line[INPUT_LINE_SIZE];
bool resume_go;
bool resume_hint;
bool resume_undo;
bool resume_remove;
bool resume_analyze;

// A guess from an earlier line may not fit the position: it must be one
// of the generated moves, and legal.
static bool play_guess(move guess)
{
    if (!is_generated_move(guess))
        return false;
    make_room_in_history();
    return make_move(guess);
}

void ponder()
{
    is_pondering = false;
    ponder_hit = false;
    ponder_ended = false;

    if ((ponder_move.from == 0 && ponder_move.to == 0) || game_over)
        return;

    is_pondering = true;
    if (!play_guess(ponder_move)) {
        is_pondering = false;
        return;
    }
    ply = 0;

    set_deadline(PONDER_BUDGET_MS);
    search();
    ponder_ended = true;

    // "new" ends the game: a command that interrupted the pondering before
    // it must not act in the next game.
    if (new_game_pending) {
        is_pondering = false;
        resume_go = false;
        resume_hint = false;
        resume_undo = false;
        resume_remove = false;
        resume_analyze = false;
        ply = 0;
        return;
    }
    if (is_pondering)
        return;

    if (ponder_hit) {
        if (force_mode) {
            ponder_hit = false;
            return;
        }
        xboard_go(nullptr);
        return;
    }

    unmake_move();
    ply = 0;
    if (resume_go) {
        xboard_go(nullptr);
    } else if (resume_hint) {
        xboard_hint(nullptr);
    } else if (resume_undo) {
        xboard_undo(nullptr);
    } else if (resume_remove) {
        xboard_remove(nullptr);
    } else if (resume_analyze) {
        xboard_analyze(nullptr);
    } else {
        xboard_usermove(missed_guess_line);
    }
}
