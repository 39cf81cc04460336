#include "uci/go.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "frontend/gameend.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "frontend/thinking.h"
#include "frontend/words.h"
#include "search/gamemove.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "uci/perft.h"

constexpr int VALUE_SIZE = 32;
constexpr int MOVE_TEXT_SIZE = 16;

// The "go" being answered: its limits stay until its "bestmove" is out,
// which may wait for "stop" or "ponderhit".
static search_limits go_limits;
static long long playing_budget_ms;  // the budget once a ponder search is hit
static bool bestmove_on_hold;        // "go infinite" or "go ponder" runs or waits
static bool answer_waiting;          // its search has ended, the answer waits for the release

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

// The clocks as UCI sends them, per colour, in milliseconds.
struct go_clock {
    int time_ms[2];  // White, Black
    int inc_ms[2];
    int moves_to_go;
};

// The limits of a "go": the session's depth and time per move, changed by
// the line's words in this order, the first limit reached ending the
// search. A clock given on the line plans the move, depth cap included,
// within the time it leaves.
static search_limits limits_of_go(const char *line)
{
    search_limits limits;
    limits.threads = search_threads;
    int depth = play.depth;
    int seconds = play.seconds_per_move;
    int movetime_ms = -1;
    go_clock clock = {{0, 0}, {0, 0}, 0};
    bool plan_from_clock = false;
    plan_from_clock |= parameter(line, "wtime", &clock.time_ms[0]);
    plan_from_clock |= parameter(line, "btime", &clock.time_ms[1]);
    plan_from_clock |= parameter(line, "winc", &clock.inc_ms[0]);
    plan_from_clock |= parameter(line, "binc", &clock.inc_ms[1]);
    parameter(line, "movestogo", &clock.moves_to_go);
    // A node or mate limit alone has no deadline and no depth limit; the
    // limits the line also gives are read behind it.
    long long n;
    limits.nodes = number_behind(line, "nodes", &n) && n > 0 ? n : 0;
    limits.mate = number_behind(line, "mate", &n) && n > 0 ? clamp_clock_value(n) : 0;
    if (limits.nodes != 0 || limits.mate != 0) {
        seconds = ONE_HOUR_S;
        depth = FULL_DEPTH;
    }
    if (parameter(line, "depth", &depth))
        seconds = ONE_HOUR_S;
    if (parameter(line, "movetime", &movetime_ms))
        depth = FULL_DEPTH;
    if (find_at(line, "infinite") > 0) {
        seconds = ONE_HOUR_S;
        depth = FULL_DEPTH;
    }
    // The engine plays the side to move: its own clock and increment.
    const int own = pos.side_to_move == WHITE ? 0 : 1;
    long long planned_ms = 0;
    long long soft_ms = 0;
    if (plan_from_clock) {
        const time_control tc = {clock.time_ms[own] / 1000, clock.time_ms[1 - own] / 1000,
                                 clock.inc_ms[own] / 1000, clock.moves_to_go, 0};
        const move_plan plan = plan_clock_move(tc, clock.time_ms[own], clock.inc_ms[own]);
        planned_ms = plan.budget_ms;
        soft_ms = plan.soft_ms;
        depth = plan.depth;
    }
    limits.depth = depth;
    const long long ms = static_cast<long long>(seconds) * 1000;
    if (movetime_ms >= 0)
        limits.budget_ms = fixed_move_budget(movetime_ms);
    else if (plan_from_clock) {
        limits.budget_ms = planned_ms;
        limits.soft_ms = soft_ms;
    }
    else if (seconds < ONE_HOUR_S)
        limits.budget_ms = fixed_move_budget(ms);
    else
        limits.budget_ms = ms;
    return limits;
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
// into the limits' root moves; none when no named move is legal.
static void read_search_moves(const char *line, search_limits &limits)
{
    limits.root_move_count = 0;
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
        move m;
        if (!read_move_text(text, &m) || pos.board[m.to] == KING || pos.board[m.to] == -KING)
            continue;
        bool listed = false;
        for (int i = 0; i < limits.root_move_count; i++)
            listed = listed || (same_move(limits.root_moves[i], m) && limits.root_moves[i].promote == m.promote);
        if (listed || limits.root_move_count == ROOT_MOVES_MAX || !is_generated_move(m) || !make_move(m))
            continue;
        unmake_move();
        limits.root_moves[limits.root_move_count++] = m;
    }
}

// The expected reply is shown only when it is legal after the best move.
static bool reply_is_legal(move reply)
{
    if (is_no_move(reply))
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
    if (!new_game_pending) {
        // With no completed iteration the interface still needs a legal
        // move, one of its list when it gave one.
        move best = best_move;
        if (is_no_move(best) && go_limits.root_move_count != 0)
            best = go_limits.root_moves[0];
        if (is_no_move(best) && !find_legal_move(&best)) {
            std::printf("bestmove 0000\n");
        } else {
            std::printf("bestmove %s", format_move(best));
            play_game_move(best);
            if (reply_is_legal(ponder_move))
                std::printf(" ponder %s", format_move(ponder_move));
            std::printf("\n");
        }
    }
}

void give_held_answer()
{
    bestmove_on_hold = false;
    if (!answer_waiting)
        return;
    answer_waiting = false;
    answer();
}

void forget_held_answer() { bestmove_on_hold = answer_waiting = false; }

void play_on_after_ponderhit()
{
    is_pondering = false;
    set_deadline_from_start(playing_budget_ms);
    give_held_answer();
}

void uci_go(char *line)
{
    if (uci_go_perft(line))
        return;
    engine_side = pos.side_to_move;
    go_limits = limits_of_go(line);
    read_search_moves(line, go_limits);
    playing_budget_ms = go_limits.budget_ms;
    if (find_at(line, "ponder") > 0)
        is_pondering = true;

    const bool infinite = find_at(line, "infinite") > 0;
    const bool move_list = find_at(line, "searchmoves") > 0;
    bestmove_on_hold = infinite || is_pondering;
    if (infinite)
        go_limits.budget_ms = MAX_BUDGET_MS;
    else if (is_pondering)
        go_limits.budget_ms = PONDER_BUDGET_MS;
    add_play_options(go_limits, !infinite);
    // The book answers the searches that play: an infinite search or one
    // under UCI_AnalyseMode analyses, and a move list or a mate to find
    // asks for a search.
    go_limits.book = use_book && !uci_analyse_mode && !infinite && !move_list && go_limits.mate == 0;
    // Mated or stalemated: nothing to search, one line says so.
    move any;
    if (find_legal_move(&any)) {
        // A book move has no search behind it: one line at depth 0 shows
        // it, with a neutral score, since interfaces read one from every
        // line that has a "pv".
        if (search(go_limits) && show_thinking)
            std::printf("info depth 0 score cp 0 time 0 nodes 0 pv %s\n", format_move(best_move));
    } else {
        best_move = ponder_move = no_move;
        if (show_thinking)
            std::printf(in_check(pos.side_to_move) ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
    }
    is_pondering = false;
    // A search that has ended before its release keeps the answer for it.
    if (bestmove_on_hold) {
        answer_waiting = true;
        return;
    }
    answer();
}
