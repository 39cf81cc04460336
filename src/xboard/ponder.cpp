#include "xboard/ponder.h"

#include <cstdio>

#include "board/board.h"
#include "board/movegen.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/session.h"
#include "search/gamemove.h"
#include "search/search.h"
#include "search/timecontrol.h"

// The line of the command that ended the pondering; empty: none.
static char interrupt_line[INPUT_LINE_SIZE];

// The squares of the guess's text, taken while the board shows the
// position it is played from.
static int guess_from = -1, guess_to = -1;

bool is_guess_text(int from, int to) { return from == guess_from && to == guess_to; }

void note_ponder_interrupt(const char *line)
{
    std::snprintf(interrupt_line, sizeof(interrupt_line), "%s", line);
}

void forget_ponder_interrupt() { interrupt_line[0] = '\0'; }

// A guess from an earlier line may not fit the position: it must be one
// of the generated moves, and legal.
static bool play_guess(move guess)
{
    return is_generated_move(guess) && play_game_move(guess);
}

bool ponder()
{
    is_pondering = false;
    ponder_hit = false;
    ponder_ended = false;
    forget_ponder_interrupt();

    if (is_no_move(ponder_move) || pos.game_over)
        return false;

    // Think on the guess until the opponent's move: no deadline until then.
    is_pondering = true;
    guess_from = ponder_move.from;
    guess_to = written_to(ponder_move);
    if (!play_guess(ponder_move)) {
        is_pondering = false;
        return false;
    }
    search_limits limits = play_limits();
    limits.budget_ms = PONDER_BUDGET_MS;
    search(limits);
    ponder_ended = true;

    // "new" ends the game: a command that interrupted the pondering before
    // it must not act in the next game.
    if (new_game_pending) {
        is_pondering = false;
        forget_ponder_interrupt();
        return false;
    }
    if (is_pondering)
        return false;

    // The opponent played the guess: the search was the engine's own.
    if (ponder_hit) {
        if (force_mode) {
            ponder_hit = false;
            return false;
        }
        return true;
    }

    // Another command ended it: the guess goes, then the command runs.
    take_back_game_move();
    char line[INPUT_LINE_SIZE];
    std::snprintf(line, sizeof(line), "%s", interrupt_line);
    forget_ponder_interrupt();
    dispatch_line(line);
    return false;
}
