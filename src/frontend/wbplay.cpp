#include "frontend/wbplay.h"

#include <cstdio>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "frontend/analysis.h"
#include "frontend/commands.h"
#include "frontend/console.h"
#include "frontend/gameend.h"
#include "frontend/notation.h"
#include "frontend/ponder.h"
#include "frontend/session.h"
#include "frontend/winboard.h"
#include "search/search.h"
#include "search/timecontrol.h"

constexpr int MOVE_TEXT_SIZE = 64;
constexpr int HINT_BUDGET_MS = 1000;

// The guess is still on the board once the ponder search has returned:
// take it back before the command acts.
static void take_back_guess()
{
    unmake_move();
    ply = 0;
}

// The branch every play command takes when it arrives during pondering.
// Returns true when the command must stop here: the ponder search is
// still running, so the command only stops it and leaves its note.
static bool interrupt_pondering(bool *note)
{
    if (!is_pondering)
        return false;
    is_pondering = false;
    if (!ponder_ended) {
        ponder_hit = false;
        *note = true;
        stop_now();
        return true;
    }
    take_back_guess();
    return false;
}

void xboard_usermove(char *line)
{
    // The text is zero-filled, so a short one reads as bad squares.
    char text[MOVE_TEXT_SIZE] = "";
    std::sscanf(line, "%*s %63s", text);
    const int from = read_square(text[0], text[1]);
    const int to = read_square(text[2], text[3]);

    if (is_pondering) {
        is_pondering = false;
        if (!ponder_ended) {
            if (from == ponder_move.from && to == ponder_move.to) {
                ponder_hit = true;
                set_deadline_from_start(move_budget_ms());
            } else {
                ponder_hit = false;
                stop_now();
                std::snprintf(missed_guess_line, sizeof(missed_guess_line), "%s", line);
            }
            return;
        }
        take_back_guess();
    }
    gen_all_moves();
    int found = -1;
    for (int i = first_move[0]; i < first_move[1]; i++) {
        if (move_stack[i].from == from && move_stack[i].to == to) {
            found = i;
            break;
        }
    }
    if (found == -1) {
        std::printf("Illegal move: %s\n", text);
        return;
    }
    const move m = {from, to, promotion_piece(from, to, text[4]), 0};
    make_room_in_history();
    if (!make_move(m)) {
        std::printf("Illegal move: %s\n", text);
        return;
    }
    ply = 0;
    print_result();
    if (!force_mode)
        xboard_go(nullptr);
}

void xboard_go(char *)
{
    resume_go = false;
    // Playing ends analysis mode.
    analyze_mode = false;
    force_mode = 0;
    engine_side = side_to_move;
    if (game_over)
        return;
    if (interrupt_pondering(&resume_go))
        return;

    const bool from_guess = ponder_hit;
    if (from_guess) {
        ponder_hit = false;
    } else {
        set_deadline(move_budget_ms());
        search();
    }

    if (new_game_pending == 1) {
        ply = 0;
        return;
    }

    // A search cut short before its first iteration leaves no move; the
    // interface still needs one, so any legal move is played then.
    move chosen = best_move;
    if (is_no_move(chosen) && !find_legal_move(&chosen)) {
        if (from_guess)
            std::printf("(no legal move)\n");
    } else {
        std::printf("move %s\n", format_move(chosen));
        make_room_in_history();
        make_move(chosen);
    }
    if (protocol_mode == PROTOCOL_CONSOLE)
        print_board(nullptr);
    ply = 0;
    print_result();
    if (pondering_enabled)
        ponder();
}

// "undo" and "remove": take back count half-moves, each command with its
// own note for the pondering it may interrupt.
static void take_back_moves(int count, bool *note)
{
    *note = false;
    if (interrupt_pondering(note))
        return;
    if (hply < count)
        return;
    for (int i = 0; i < count; i++)
        unmake_move();
    ply = 0;
    game_over = false;
    if (protocol_mode == PROTOCOL_CONSOLE)
        print_board(nullptr);
}

void xboard_undo(char *) { take_back_moves(1, &resume_undo); }

void xboard_remove(char *) { take_back_moves(2, &resume_remove); }

void xboard_hint(char *)
{
    if (analyze_mode) {
        print_analysis_hint();
        return;
    }
    const int kept_prof = depth_limit;
    resume_hint = false;
    if (interrupt_pondering(&resume_hint))
        return;
    set_deadline(HINT_BUDGET_MS);
    depth_limit = FULL_DEPTH;
    if (hply == 0 && use_book)
        book_move(&best_move);
    else
        search();
    depth_limit = kept_prof;
    ply = 0;
    if (!is_no_move(best_move))
        std::printf("Hint: %s\n", format_move(best_move));
}

void xboard_analyze(char *)
{
    resume_analyze = false;
    if (interrupt_pondering(&resume_analyze))
        return;
    start_analysis();
}
