#include "frontend/winboard.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "frontend/analysis.h"
#include "frontend/arguments.h"
#include "frontend/commands.h"
#include "frontend/ponder.h"
#include "frontend/session.h"
#include "frontend/startup.h"
#include "search/timecontrol.h"

constexpr long long CLOCK_VALUE_BOUND = 100000000;  // over three years in seconds
constexpr int NAME_SIZE = 256;

int clamp_clock_value(long long v)
{
    if (v > CLOCK_VALUE_BOUND)
        return static_cast<int>(CLOCK_VALUE_BOUND);
    if (v < -CLOCK_VALUE_BOUND)
        return static_cast<int>(-CLOCK_VALUE_BOUND);
    return static_cast<int>(v);
}

// Reads the number behind the command word; the target keeps its value
// when the number is missing.
static void scan_number(const char *line, const char *word, int *target)
{
    long long v;
    if (number_after_word(line, word, &v))
        *target = clamp_clock_value(v);
}

void xboard_xboard(char *)
{
    protocol_mode = PROTOCOL_WINBOARD;
    show_thinking = 1;
    std::printf("\n");
}

// The features come between "feature done=0" and "feature done=1", each
// on a line of its own and each named once: some interfaces stop reading a
// line at its first done=.
void xboard_protover(char *)
{
    std::printf("feature done=0\n");
    std::printf("feature myname=\"Quelmar %s\" variants=\"normal\" setboard=1 ping=1 time=1 usermove=1 "
                "draw=0 reuse=1 analyze=1 colors=0\n",
                version_text);
    std::printf("feature done=1\n");
}

void xboard_accepted(char *) {}

void xboard_ping(char *line)
{
    long long n = 0;
    if (number_after_word(line, "ping", &n) && (n < INT_MIN || n > INT_MAX)) {
        std::printf("Error (number out of range): %s\n", line);
        return;
    }
    std::printf("pong %lld\n", n);
}

void xboard_name(char *line)
{
    char name[NAME_SIZE];
    if (std::sscanf(line, "name %255s", name) != 1)
        return;
    std::printf("tell %s Hi %s ! I'm a free chess engine available on https://quelmar.org. "
                "Also with a 3D GUI !\n",
                name, name);
}

void xboard_time(char *line)
{
    scan_number(line, "time", &clock_state.time_left);
    clock_state.time_left /= 100;
}

void xboard_otim(char *line)
{
    scan_number(line, "otim", &clock_state.opp_time_left);
    clock_state.opp_time_left /= 100;
    plan_time();
    count_down_to_control();
}

void xboard_level(char *line)
{
    // "level %d %f %d": the base time is read and not kept.
    const char *p = after_word(line, "level");
    long long v;
    if (p != nullptr && read_integer(p, &v, &p)) {
        clock_state.moves_per_control = clamp_clock_value(v);
        char *behind_base;
        std::strtof(p, &behind_base);
        if (behind_base != p && read_integer(behind_base, &v))
            clock_state.increment = clamp_clock_value(v);
    }
    clock_state.moves_to_go = clock_state.moves_per_control;
    plan_from_clock = true;
}

void xboard_sd(char *line)
{
    scan_number(line, "sd", &depth_limit);
    time_per_move = ONE_HOUR_S;
    plan_from_clock = false;
}

void xboard_st(char *line)
{
    scan_number(line, "st", &time_per_move);
    depth_limit = FULL_DEPTH;
    plan_from_clock = false;
}

void xboard_post(char *) { show_thinking = 1; }

void xboard_nopost(char *) { show_thinking = 0; }

void xboard_hard(char *) { pondering_enabled = true; }

void xboard_easy(char *) { pondering_enabled = false; }

void xboard_force(char *)
{
    engine_side = NEITHER_SIDE;
    force_mode = 1;
}

void xboard_exit(char *) { end_analysis(); }

void xboard_new(char *)
{
    is_pondering = false;
    stop_now();
    new_game_pending = 1;
}

// The FEN starts behind the command word. A refused one leaves the game
// as it was; xboard shows the user the line it asks for.
void xboard_setboard(char *line)
{
    const char *p = line;
    while (*p == ' ')
        p++;
    while (*p && *p != ' ')
        p++;
    const char *why = new_game_from_fen(p);
    if (why == nullptr)
        return;
    if (protocol_mode == PROTOCOL_WINBOARD)
        std::printf("tellusererror Illegal position\n");
    else
        std::printf("Illegal position: %s\n", why);
}

// Long enough to tell "on" from every other word.
constexpr int BOOK_WORD_SIZE = 8;

void xboard_book(char *line)
{
    char word[BOOK_WORD_SIZE] = "";
    std::sscanf(line, "book %7s", word);
    const bool on = std::strcmp(word, "on") == 0;
    std::printf(on ? "Book is on\n" : "Book is off\n");
    book_enabled = on;
    use_book = on;
}

// During analysis it lists the book moves, as xboard asks; otherwise it
// switches the book.
void xboard_bk(char *)
{
    if (analyze_mode) {
        print_book_moves();
        return;
    }
    book_enabled = !book_enabled;
    use_book = book_enabled;
    std::printf(book_enabled ? "tellopponent Book is on\n" : "tellopponent Book is off\n");
}

// An analysis never plays a move: it goes on.
void xboard_movenow(char *)
{
    if (!analyze_mode)
        stop_now();
}

// "." asks for the status of the analysis; outside analysis mode there is none.
void xboard_status(char *)
{
    if (analyze_mode)
        print_analysis_status();
}

void xboard_quit(char *) { std::exit(0); }

void xboard_default(char *line) { std::printf("Error (unknown command): %s\n", line); }
