#include "uci/control.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "frontend/startup.h"
#include "frontend/words.h"
#include "search/level.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "uci/go.h"

constexpr int OPTION_VALUE_SIZE = 64;
constexpr int FEN_START_INDEX = 13;   // behind "position fen "
constexpr int MOVE_TEXT_SIZE = 16;

void uci_identify(char *)
{
    protocol_mode = PROTOCOL_UCI;
    show_thinking = true;
    std::printf("\n");
    std::printf("id name Quelmar %s\n", version_text);
    std::printf("id author the Quelmar developers\n");
    std::printf("option name OwnBook type check default true\n");
    std::printf("option name Ponder type check default false\n");
    std::printf("option name Hash type spin default %d min 1 max %d\n", TT_DEFAULT_MB, TT_MAX_MB);
    std::printf("option name Clear Hash type button\n");
    std::printf("option name Threads type spin default 1 min 1 max %d\n", THREADS_MAX);
    std::printf("option name UCI_Chess960 type check default false\n");
    std::printf("option name MultiPV type spin default 1 min 1 max %d\n", MULTIPV_MAX);
    std::printf("option name UCI_LimitStrength type check default false\n");
    std::printf("option name UCI_Elo type spin default %d min %d max %d\n", ELO_DEFAULT, ELO_MIN, ELO_MAX);
    std::printf("option name Millisecond Clock type check default false\n");
    std::printf("option name Move Overhead type spin default %d min 0 max %d\n", MOVE_OVERHEAD_DEFAULT_MS,
                MOVE_OVERHEAD_MAX_MS);
    std::printf("uciok\n");
}

void uci_isready(char *) { std::printf("readyok\n"); }

void uci_newgame(char *) {}

// Copies the word behind "<name> value" into value; false when the line
// has no value for the option.
static bool option_value(const char *line, const char *name, char *value, int size)
{
    char anchor[OPTION_VALUE_SIZE];
    std::snprintf(anchor, sizeof(anchor), "%s value", name);
    value[0] = '\0';
    if (find_at(line, anchor) == 0)
        return false;
    word_behind(line, anchor, static_cast<int>(std::strlen(anchor)) + 1, value, size);
    return true;
}

// The value of a check option: true for "true".
static bool check_value(const char *line, const char *name)
{
    char value[OPTION_VALUE_SIZE];
    return option_value(line, name, value, sizeof(value)) && std::strcmp(value, "true") == 0;
}

// The value of a spin option from min to max, the nearest one when out of
// range, each fault said in an info line; false when no number is given.
static bool spin_value(const char *line, const char *name, long long min, long long max, long long *kept)
{
    char value[OPTION_VALUE_SIZE];
    long long v;
    if (!option_value(line, name, value, sizeof(value)) || !read_integer(value, &v)) {
        std::printf("info string %s needs a number from %lld to %lld\n", name, min, max);
        return false;
    }
    *kept = std::clamp(v, min, max);
    if (*kept != v)
        std::printf("info string %s %s is out of range, set to %lld\n", name, value, *kept);
    return true;
}

void uci_setoption(char *line)
{
    char value[OPTION_VALUE_SIZE];
    long long number;
    if (find_at(line, "MultiPV") > 0) {
        if (spin_value(line, "MultiPV", 1, MULTIPV_MAX, &number))
            play.multipv = static_cast<int>(number);
        return;
    }
    if (find_at(line, "UCI_LimitStrength") > 0) {
        play.limit_strength = check_value(line, "UCI_LimitStrength");
        return;
    }
    if (find_at(line, "UCI_Elo") > 0) {
        if (spin_value(line, "UCI_Elo", ELO_MIN, ELO_MAX, &number))
            play.elo = static_cast<int>(number);
        return;
    }
    if (find_at(line, "Millisecond Clock") > 0) {
        play.millisecond_clock = check_value(line, "Millisecond Clock");
        return;
    }
    if (find_at(line, "Move Overhead") > 0) {
        if (spin_value(line, "Move Overhead", 0, MOVE_OVERHEAD_MAX_MS, &number))
            play.move_overhead_ms = static_cast<int>(number);
        return;
    }
    if (find_at(line, "Threads") > 0) {
        word_behind(line, "Threads value", 14, value, sizeof(value));
        long long n;
        if (!read_integer(value, &n)) {
            std::printf("info string Threads needs a count, from 1 to %d\n", THREADS_MAX);
            return;
        }
        // Out of range, the nearest count there is.
        const long long kept = n < 1 ? 1 : n > THREADS_MAX ? THREADS_MAX : n;
        if (kept != n)
            std::printf("info string Threads %s is out of range, set to %lld\n", value, kept);
        search_threads = static_cast<int>(kept);
        return;
    }
    // Chess960 rules for the positions that follow; castling is then
    // written as the king taking its own rook.
    if (find_at(line, "UCI_Chess960") > 0) {
        word_behind(line, "UCI_Chess960 value", 19, value, sizeof(value));
        chess960 = std::strcmp(value, "true") == 0;
        return;
    }
    if (find_at(line, "OwnBook") > 0) {
        word_behind(line, "OwnBook value", 14, value, sizeof(value));
        const bool on = std::strcmp(value, "true") == 0;
        book_enabled = on;
        use_book = on;
    }
    if (find_at(line, "Ponder") > 0) {
        word_behind(line, "Ponder value", 13, value, sizeof(value));
        pondering_enabled = std::strcmp(value, "true") == 0;
    }
    if (find_at(line, "Clear Hash") > 0) {
        tt_clear();
        return;
    }
    if (find_at(line, "Hash") > 0) {
        word_behind(line, "Hash value", 11, value, sizeof(value));
        long long size;
        if (!read_integer(value, &size)) {
            std::printf("info string Hash needs a size in MB, from %d to %d\n", TT_MIN_MB, TT_MAX_MB);
            return;
        }
        // Out of range, the nearest size there is.
        const long long kept = size < TT_MIN_MB ? TT_MIN_MB : size > TT_MAX_MB ? TT_MAX_MB : size;
        if (kept != size)
            std::printf("info string Hash %s is out of range, set to %lld MB\n", value, kept);
        tt_resize(kept);
    }
}

// The command loop applies the line (uci_apply_position) once this handler has
// returned; during a search the line waits for the search's answer.
void uci_position(char *)
{
    stop_now();
    new_game_pending = true;
}

// Plays one move text of a position command. Interfaces send legal moves;
// a text that names no legal move is skipped. No legal move takes a king:
// one can only be generated in a set-up position whose side not to move
// is in check.
static void apply_move_text(const char *text)
{
    move m;
    if (!read_move_text(text, &m) || board[m.to] == KING || board[m.to] == -KING)
        return;
    if (!is_generated_move(m))
        return;
    make_room_in_history();
    make_move(m);
    ply = 0;
}

void uci_apply_position(char *line)
{
    const int len = static_cast<int>(std::strlen(line));
    const int moves_at = find_at(line, "moves");
    if (find_at(line, "fen") > 0 && find_at(line, "startpos") == 0) {
        int end = moves_at > 0 ? moves_at - 1 : len;
        int start = FEN_START_INDEX < len ? FEN_START_INDEX : len;
        if (end < start)
            end = start;
        char fen[INPUT_LINE_SIZE];
        std::snprintf(fen, sizeof(fen), "%.*s", end - start, line + start);
        // A refused position drops the whole command, moves and all.
        if (const char *why = new_game_from_fen(fen)) {
            std::printf("info string Illegal position: %s\n", why);
            return;
        }
    } else {
        new_game();
    }
    if (moves_at > 0) {
        const char *p = line + (moves_at + 6 < len ? moves_at + 6 : len);
        while (*p) {
            char text[MOVE_TEXT_SIZE];
            int n = 0;
            while (*p && *p != ' ') {
                if (n < MOVE_TEXT_SIZE - 1)
                    text[n++] = *p;
                p++;
            }
            text[n] = '\0';
            if (n > 0)
                apply_move_text(text);
            if (*p == ' ')
                p++;
        }
    }
}

void uci_stop(char *)
{
    stop_now();
    give_held_answer();
}

// The ponder search goes on as the engine's own, with the budget counted
// from its start; one that has ended answers at once.
void uci_ponderhit(char *) { play_on_after_ponderhit(); }

void uci_quit(char *) { quit_program(); }

void uci_default(char *line) { std::printf("Error (unknown command): %s\n", line); }
