#include "frontend/session.h"

#include "board/board.h"
#include "board/fen.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/ponder.h"
#include "frontend/ucigo.h"
#include "search/alphabeta.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

// Set by reset_session at start-up.
int protocol_mode;
int new_game_pending;
int show_thinking;
bool analyze_mode;
int force_mode;
int engine_side;

// What a new game resets beside the position.
static void start_game()
{
    if (book_enabled)
        use_book = true;
    ponder_move = {0, 0, 0, 0};
    ponder_hit = false;
    is_pondering = false;
    engine_side = BLACK;
}

void new_game()
{
    set_start_position();
    start_game();
}

const char *new_game_from_fen(const char *fen)
{
    // The game goes on unchanged when the text is refused.
    if (const char *why = set_position_from_fen(fen))
        return why;
    start_game();
    tt_clear();
    use_book = false;
    engine_side = -side_to_move;
    return nullptr;
}

void reset_session(int mode)
{
    while (next_deferred_line() != nullptr) {
    }
    protocol_mode = mode;
    new_game_pending = 0;
    show_thinking = 1;
    analyze_mode = false;
    force_mode = 0;
    book_enabled = true;
    use_book = true;
    pondering_enabled = false;
    ponder_ended = true;
    resume_go = resume_hint = resume_undo = resume_remove = resume_analyze = false;
    time_per_move = 3;
    movetime_ms = -1;
    depth_limit = FULL_DEPTH;
    node_limit = 0;
    mate_limit = 0;
    root_move_count = 0;
    bestmove_on_hold = answer_waiting = false;
    plan_from_clock = true;
    clock_state = {};
    new_game();
}
