#include "frontend/wbplay.h"

#include <cstdio>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/console.h"
#include "frontend/gameend.h"
#include "frontend/notation.h"
#include "frontend/winboard.h"
#include "search/ponder.h"
#include "search/search.h"
#include "search/timecontrol.h"

constexpr int MOVE_TEXT_SIZE = 64;
constexpr int HINT_BUDGET_MS = 1000;

static inline bool is_no_move(const move &m) { return m.from == 0 && m.to == 0; }

static inline long long budget_ms() { return static_cast<long long>(init_time) * 1000; }

// The guess is still on the board once the ponder search has returned:
// take it back before the command acts.
static void take_back_guess()
{
    undomove();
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
        ponder_etait_juste = false;
        *note = true;
        stop_now();
        return true;
    }
    take_back_guess();
    return false;
}

void WB_usermove(char *line)
{
    // The text is zero-filled, so a short one reads as bad squares.
    char text[MOVE_TEXT_SIZE] = "";
    std::sscanf(line, "%*s %63s", text);
    const int from = read_square(text[0], text[1]);
    const int to = read_square(text[2], text[3]);

    if (is_pondering) {
        is_pondering = false;
        if (!ponder_ended) {
            if (from == ponder_coup.from && to == ponder_coup.to) {
                ponder_etait_juste = true;
                set_deadline_from_start(budget_ms());
            } else {
                ponder_etait_juste = false;
                stop_now();
                std::snprintf(ponder_jouer_coup, sizeof(ponder_jouer_coup), "%s", line);
            }
            return;
        }
        take_back_guess();
    }
    gen_all_moves();
    int found = -1;
    for (int i = first_move[0]; i < first_move[1]; i++) {
        if (gen_dat[i].from == from && gen_dat[i].to == to) {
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
    if (!domove(m)) {
        std::printf("Illegal move: %s\n", text);
        return;
    }
    ply = 0;
    print_result();
    if (!force_mode)
        WB_go(nullptr);
}

void WB_go(char *)
{
    revenir_dans_go = false;
    force_mode = 0;
    g_computer_side = g_side;
    if (g_end_game)
        return;
    if (interrupt_pondering(&revenir_dans_go))
        return;

    const bool from_guess = ponder_etait_juste;
    if (from_guess) {
        ponder_etait_juste = false;
    } else {
        set_deadline(budget_ms());
        search();
    }

    if (cmd_new_requested == 1) {
        ply = 0;
        return;
    }

    // A search cut short before its first iteration leaves no move; the
    // interface still needs one, so any legal move is played then.
    move chosen = best_coup;
    if (is_no_move(chosen) && !find_legal_move(&chosen)) {
        if (from_guess)
            std::printf("(no legal move)\n");
    } else {
        std::printf("move %s\n", move_str(chosen));
        make_room_in_history();
        domove(chosen);
    }
    if (protocol_mode == PROTOCOL_CONSOLE)
        DFLT_printboard(nullptr);
    ply = 0;
    print_result();
    if (option_use_pondering)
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
        undomove();
    ply = 0;
    g_end_game = false;
    if (protocol_mode == PROTOCOL_CONSOLE)
        DFLT_printboard(nullptr);
}

void WB_undo(char *) { take_back_moves(1, &revenir_dans_undo); }

void WB_remove(char *) { take_back_moves(2, &revenir_dans_remove); }

void WB_hint(char *)
{
    const int kept_prof = init_prof;
    revenir_dans_hint = false;
    if (interrupt_pondering(&revenir_dans_hint))
        return;
    set_deadline(HINT_BUDGET_MS);
    init_prof = FULL_DEPTH;
    if (hply == 0 && use_book)
        SearchBook();
    else
        search();
    init_prof = kept_prof;
    ply = 0;
    if (!is_no_move(best_coup))
        std::printf("Hint: %s\n", move_str(best_coup));
}
