#include "frontend/ucigo.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/gameend.h"
#include "frontend/notation.h"
#include "frontend/ponder.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "frontend/winboard.h"
#include "search/alphabeta.h"
#include "search/search.h"
#include "search/timecontrol.h"

constexpr int VALUE_SIZE = 32;
constexpr int MOVE_TEXT_SIZE = 16;

bool bestmove_on_hold;
bool answer_waiting;

// Reads the number that follows `name` and a blank into *value; false
// when the line does not name it or no number follows.
static bool number_behind(const char *line, const char *name, long long *value)
{
    if (find_at(line, name) == 0)
        return false;
    char text[VALUE_SIZE];
    word_behind(line, name, static_cast<int>(std::strlen(name)) + 1, text, sizeof(text));
    return read_integer(text, value);
}

// Reads the number that follows `name` and a blank into *target; a missing
// number leaves *target as it was. Returns whether the line names it.
static bool parameter(const char *line, const char *name, int *target)
{
    if (find_at(line, name) == 0)
        return false;
    long long v;
    if (number_behind(line, name, &v))
        *target = clamp_clock_value(v);
    return true;
}

// The engine's own clock or the opponent's, by the side the engine plays.
static int *clock_of(int side) { return engine_side == side ? &clock_state.time_left : &clock_state.opp_time_left; }

static void read_parameters(const char *line)
{
    int *clock = clock_of(WHITE);
    if (parameter(line, "wtime", clock)) {
        *clock /= 1000;
        plan_from_clock = true;
    }
    clock = clock_of(BLACK);
    if (parameter(line, "btime", clock)) {
        *clock /= 1000;
        plan_from_clock = true;
    }
    if (parameter(line, "winc", &clock_state.increment)) {
        clock_state.increment /= 1000;
        plan_from_clock = true;
    }
    if (parameter(line, "binc", &clock_state.increment)) {
        clock_state.increment /= 1000;
        plan_from_clock = true;
    }
    parameter(line, "movestogo", &clock_state.moves_to_go);
    // A node or mate limit alone has no deadline and no depth limit; the
    // limits the line also gives are read behind it, and the first reached
    // ends the search.
    long long n;
    node_limit = number_behind(line, "nodes", &n) && n > 0 ? n : 0;
    mate_limit = number_behind(line, "mate", &n) && n > 0 ? clamp_clock_value(n) : 0;
    if (node_limit != 0 || mate_limit != 0) {
        time_per_move = ONE_HOUR_S;
        depth_limit = FULL_DEPTH;
    }
    if (parameter(line, "depth", &depth_limit))
        time_per_move = ONE_HOUR_S;
    int ms = -1;
    if (parameter(line, "movetime", &ms))
        depth_limit = FULL_DEPTH;
    movetime_ms = ms < 0 ? -1 : ms;
    if (find_at(line, "infinite") > 0) {
        time_per_move = ONE_HOUR_S;
        depth_limit = FULL_DEPTH;
    }
    if (find_at(line, "ponder") > 0)
        is_pondering = true;
}

static bool is_go_word(const char *text)
{
    static const char *const words[] = {"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo",
                                        "depth", "nodes", "mate", "movetime", "infinite"};
    for (const char *w : words) {
        if (std::strcmp(text, w) == 0)
            return true;
    }
    return false;
}

// The legal moves named behind "searchmoves", up to the next word of "go",
// into root_moves; none when no named move is legal.
static void read_search_moves(const char *line)
{
    root_move_count = 0;
    const int at = find_at(line, "searchmoves");
    if (at == 0)
        return;
    const char *p = line + at + std::strlen("searchmoves");
    for (;;) {
        while (*p == ' ')
            p++;
        if (*p == '\0')
            return;
        char text[MOVE_TEXT_SIZE] = "";
        int n = 0;
        for (; *p && *p != ' '; p++) {
            if (n < MOVE_TEXT_SIZE - 1)
                text[n++] = *p;
        }
        text[n] = '\0';
        if (is_go_word(text))
            return;
        const int from = read_square(text[0], text[1]);
        const int to = n >= 4 ? read_square(text[2], text[3]) : -1;
        if (from == -1 || to == -1 || board[to] == KING || board[to] == -KING)
            continue;
        const move m = {from, to, promotion_piece(from, to, text[4]), 0};
        bool listed = false;
        for (int i = 0; i < root_move_count; i++)
            listed = listed || (same_move(root_moves[i], m) && root_moves[i].promote == m.promote);
        if (listed || root_move_count == ROOT_MOVES_MAX || !is_generated_move(m) || !make_move(m))
            continue;
        unmake_move();
        root_moves[root_move_count++] = m;
    }
}

// The expected reply is shown only when it is legal after the best move.
static bool reply_is_legal(move reply)
{
    if (reply.from == 0 && reply.to == 0)
        return false;
    if (!is_generated_move(reply) || !make_move(reply))
        return false;
    unmake_move();
    return true;
}

// "bestmove" with the move found, played on the board, and the expected
// reply when it is legal.
static void answer()
{
    if (new_game_pending == 0) {
        // With no completed iteration the interface still needs a legal
        // move, one of its list when it gave one.
        move best = best_move;
        if (best.from == 0 && best.to == 0 && root_move_count != 0)
            best = root_moves[0];
        if (best.from == 0 && best.to == 0 && !find_legal_move(&best)) {
            std::printf("bestmove 0000\n");
        } else {
            std::printf("bestmove %s", format_move(best));
            make_room_in_history();
            make_move(best);
            ply = 0;
            if (reply_is_legal(ponder_move))
                std::printf(" ponder %s", format_move(ponder_move));
            std::printf("\n");
        }
    }
    root_move_count = 0;
    ply = 0;
}

void give_held_answer()
{
    bestmove_on_hold = false;
    if (!answer_waiting)
        return;
    answer_waiting = false;
    answer();
}

void uci_go(char *line)
{
    plan_from_clock = false;
    engine_side = side_to_move;
    clock_state.moves_to_go = 0;
    read_parameters(line);
    read_search_moves(line);
    if (plan_from_clock)
        plan_time();

    const bool infinite = find_at(line, "infinite") > 0;
    const bool move_list = find_at(line, "searchmoves") > 0;
    bestmove_on_hold = infinite || is_pondering;
    set_deadline(infinite       ? MAX_BUDGET_MS
                 : is_pondering ? PONDER_BUDGET_MS
                                : move_budget_ms());
    // The book answers the searches that play: an infinite search analyses,
    // and a move list or a mate to find asks for a search.
    if (infinite || move_list || mate_limit != 0)
        search_position();
    else
        search();
    is_pondering = false;
    node_limit = 0;
    mate_limit = 0;
    ply = 0;
    // A search that has ended before its release keeps the answer for it.
    if (bestmove_on_hold) {
        answer_waiting = true;
        return;
    }
    answer();
}
