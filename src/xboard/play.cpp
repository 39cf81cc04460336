#include "xboard/play.h"

#include <cstdio>

#include "board/board.h"
#include "board/movegen.h"
#include "book/book.h"
#include "frontend/gameend.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "frontend/shared_commands.h"
#include "search/gamemove.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "xboard/analysis.h"
#include "xboard/ponder.h"

constexpr int MOVE_TEXT_SIZE = 64;
constexpr int HINT_BUDGET_MS = 1000;

// The branch every play command takes when it arrives during pondering.
// Returns true when the command must stop here: the ponder search is
// still running, so the command only stops it and leaves its line.
static bool interrupt_pondering(const char *line)
{
    if (!is_pondering)
        return false;
    is_pondering = false;
    if (!ponder_ended) {
        ponder_hit = false;
        note_ponder_interrupt(line);
        stop_now();
        return true;
    }
    // The guess is still on the board: it goes before the command acts.
    take_back_game_move();
    return false;
}

void xboard_usermove(char *line)
{
    // The text is zero-filled, so a short one reads as bad squares.
    char text[MOVE_TEXT_SIZE] = "";
    std::sscanf(line, "%*s %63s", text);
    move castling;
    const bool castles = read_castling_text(text, &castling);
    const int from = castles ? castling.from : read_square(text[0], text[1]);
    const int to = castles ? castling.to : read_square(text[2], text[3]);

    if (is_pondering) {
        is_pondering = false;
        if (!ponder_ended) {
            if (is_guess_text(from, to)) {
                ponder_hit = true;
                set_deadline_from_start(play_budget_ms());
            } else {
                ponder_hit = false;
                stop_now();
                note_ponder_interrupt(line);
            }
            return;
        }
        take_back_game_move();
    }
    // The squares name a move on the board the command plays on.
    const move m = move_of_text_squares(from, to, text[4]);
    gen_all_moves();
    int found = -1;
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        if (pos.move_stack[i].from == m.from && pos.move_stack[i].to == m.to) {
            found = i;
            break;
        }
    }
    if (found == -1) {
        std::printf("Illegal move: %s\n", text);
        return;
    }
    if (!play_game_move(m)) {
        std::printf("Illegal move: %s\n", text);
        return;
    }
    print_result();
    if (!force_mode)
        xboard_go(nullptr);
}

void xboard_go(char *line)
{
    // Playing ends analysis mode.
    analyze_mode = false;
    force_mode = false;
    engine_side = pos.side_to_move;
    if (pos.game_over)
        return;
    if (interrupt_pondering(line == nullptr ? "go" : line))
        return;

    search(play_limits());
    bool from_guess = false;
    for (;;) {
        // "new" or "result" arrived during the search: no move is played.
        if (new_game_pending || pos.game_over)
            return;
        // A search cut short before its first iteration leaves no move; the
        // interface still needs one, so any legal move is played then.
        move chosen = best_move;
        if (is_no_move(chosen) && !find_legal_move(&chosen)) {
            if (from_guess)
                std::printf("(no legal move)\n");
        } else {
            std::printf("move %s\n", format_move(chosen));
            play_game_move(chosen);
        }
        if (protocol_mode == PROTOCOL_CONSOLE)
            print_board(nullptr);
        print_result();
        // The opponent played the guess: the ponder search was the
        // engine's own, and its move is played as this one was.
        if (!pondering_enabled || !ponder())
            return;
        ponder_hit = false;
        from_guess = true;
        engine_side = pos.side_to_move;
        if (pos.game_over)
            return;
    }
}

// "undo" and "remove": take back count half-moves.
static void take_back_moves(int count, const char *line)
{
    if (interrupt_pondering(line))
        return;
    if (pos.hply < count)
        return;
    for (int i = 0; i < count; i++)
        take_back_game_move();
    pos.game_over = false;
    if (protocol_mode == PROTOCOL_CONSOLE)
        print_board(nullptr);
}

void xboard_undo(char *line) { take_back_moves(1, line); }

void xboard_remove(char *line) { take_back_moves(2, line); }

void xboard_hint(char *line)
{
    if (analyze_mode) {
        print_analysis_hint();
        return;
    }
    if (interrupt_pondering(line))
        return;
    search_limits limits;
    limits.budget_ms = HINT_BUDGET_MS;
    limits.book = use_book;
    limits.threads = search_threads;
    limits.modern = play.modern_search;
    // The book answers at once from the first position; where it has no
    // move (a Chess960 game) the hint is searched.
    if (!(pos.hply == 0 && use_book && book_move(&best_move)))
        search(limits);
    if (!is_no_move(best_move))
        std::printf("Hint: %s\n", format_move(best_move));
}

void xboard_analyze(char *line)
{
    if (interrupt_pondering(line))
        return;
    start_analysis();
}
