#include "xboard/control.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/options.h"
#include "frontend/session.h"
#include "frontend/startup.h"
#include "frontend/words.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "xboard/analysis.h"

constexpr int NAME_SIZE = 256;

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
    show_thinking = true;
    std::printf("\n");
}

// The features come between "feature done=0" and "feature done=1", each
// on a line of its own and each named once: some interfaces stop reading a
// line at its first done=.
void xboard_protover(char *)
{
    std::printf("feature done=0\n");
    std::printf("feature myname=\"Quelmar %s\" variants=\"normal,fischerandom\" setboard=1 ping=1 time=1 usermove=1 "
                "draw=0 reuse=1 analyze=1 colors=0 smp=1 memory=1 exclude=1\n",
                version_text);
    print_xboard_options(session_options);
    std::printf("feature done=1\n");
}

// Words of the protocol that ask nothing of this engine: "accepted" and
// "rejected" answer its features, "random" and "computer" tell it about
// the game.
void xboard_ignore(char *) {}

// The game is over: the engine stops thinking or pondering and plays no
// more moves in it; "new" or "setboard" follows.
void xboard_result(char *)
{
    pos.game_over = true;
    is_pondering = false;
    if (search_active > 0)
        stop_now();
}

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
    long long cs;
    if (number_after_word(line, "time", &cs))
        play.time_left_ms = clamp_clock_value(cs) * 10LL;
    scan_number(line, "time", &play.clock.time_left);
    play.clock.time_left /= 100;
}

// The opponent's clock comes last: the next move is planned now.
void xboard_otim(char *line)
{
    scan_number(line, "otim", &play.clock.opp_time_left);
    play.clock.opp_time_left /= 100;
    if (!play.plan_from_clock)
        return;
    const move_plan plan = plan_clock_move(play.clock, play.time_left_ms, play.increment_ms);
    play.seconds_per_move = plan.seconds;
    play.planned_ms = plan.budget_ms;
    play.planned_soft_ms = plan.soft_ms;
    play.depth = plan.depth;
    count_down_to_control(play.clock);
}

constexpr int LEVEL_WORD_SIZE = 32;
constexpr double MAX_INCREMENT_S = 1e6;

// The increment of a "level" line to the millisecond: its third number,
// in seconds with any fraction (the base before it may be "m:ss").
static long long level_increment_ms(const char *line)
{
    char text[LEVEL_WORD_SIZE];
    if (std::sscanf(line, "level %*s %*s %31s", text) != 1)
        return 0;
    char *end;
    const double seconds = std::strtod(text, &end);
    if (end == text || !(seconds > 0))
        return 0;
    return std::llround(std::min(seconds, MAX_INCREMENT_S) * 1000);
}

void xboard_level(char *line)
{
    play.increment_ms = level_increment_ms(line);
    // "level %d %f %d": the base time is read and not kept.
    const char *p = after_word(line, "level");
    long long v;
    if (p != nullptr && read_integer(p, &v, &p)) {
        play.clock.moves_per_control = clamp_clock_value(v);
        char *behind_base;
        std::strtof(p, &behind_base);
        if (behind_base != p && read_integer(behind_base, &v))
            play.clock.increment = clamp_clock_value(v);
    }
    play.clock.moves_to_go = play.clock.moves_per_control;
    play.plan_from_clock = true;
    // The clock of the new control comes with the next "time".
    play.planned_ms = -1;
}

void xboard_sd(char *line)
{
    scan_number(line, "sd", &play.depth);
    play.seconds_per_move = ONE_HOUR_S;
    play.plan_from_clock = false;
}

void xboard_st(char *line)
{
    scan_number(line, "st", &play.seconds_per_move);
    play.depth = FULL_DEPTH;
    play.plan_from_clock = false;
}

// "memory N": the megabytes xboard allows the engine, all of them the
// table's nominal size (it takes 0.44 of that). xboard sends it before
// every game: the table is kept when its size stays, and the memory of a
// freed one is not always given back.
void xboard_memory(char *line)
{
    long long mb;
    if (!number_after_word(line, "memory", &mb)) {
        std::printf("Error (bad size): %s\n", line);
        return;
    }
    mb = std::clamp<long long>(mb, TT_MIN_MB, TT_MAX_MB);
    if (mb != tt_megabytes)
        tt_resize(mb);
}

// A number out of its range takes the nearest value. The console says so
// in the words of UCI's info lines; xboard expects no reply.
static long long nearest_in_range(const char *name, const char *typed, int typed_len, long long v, long long min,
                                  long long max)
{
    const long long kept = std::clamp(v, min, max);
    if (kept != v && protocol_mode == PROTOCOL_CONSOLE)
        std::printf("%s %.*s is out of range, set to %lld\n", name, typed_len, typed, kept);
    return kept;
}

// "option NAME=VALUE", xboard's setting of an option the engine listed,
// and the console's; a spin out of its range takes the nearest value.
void xboard_option(char *line) { set_option_from_xboard(session_options, line, protocol_mode == PROTOCOL_CONSOLE); }

// "cores N": the threads of the searches, within 1 .. THREADS_MAX.
void xboard_cores(char *line)
{
    long long n;
    const char *typed;
    int typed_len;
    if (!number_after_word(line, "cores", &n, &typed, &typed_len)) {
        std::printf("Error (number missing): %s\n", line);
        return;
    }
    search_threads = static_cast<int>(nearest_in_range("cores", typed, typed_len, n, 1, THREADS_MAX));
}

void xboard_post(char *) { show_thinking = true; }

void xboard_nopost(char *) { show_thinking = false; }

void xboard_hard(char *) { pondering_enabled = true; }

void xboard_easy(char *) { pondering_enabled = false; }

void xboard_force(char *)
{
    engine_side = NEITHER_SIDE;
    force_mode = true;
}

void xboard_exit(char *) { end_analysis(); }

// The lines kept during a search were meant for the game "new" ends.
void xboard_new(char *)
{
    if (search_active > 0)
        drop_deferred_lines();
    is_pondering = false;
    stop_now();
    new_game_pending = true;
}

// "variant" follows "new": fischerandom plays the game by the Chess960
// rules (its start position comes by setboard), normal by standard
// chess's, as "new" alone does.
void xboard_variant(char *line)
{
    char name[NAME_SIZE] = "";
    std::sscanf(line, "%*s %255s", name);
    if (std::strcmp(name, "fischerandom") == 0) {
        pos.chess960 = true;
    } else if (std::strcmp(name, "normal") == 0) {
        pos.chess960 = false;
    } else {
        std::printf("Error (unsupported variant): %s\n", line);
        return;
    }
    new_game();
}

// The FEN starts behind the command word. A refused one leaves the game
// as it was; xboard shows the user the line it asks for. The line names
// the text refused, by which an interface tells its own probe (pychess
// stops its analyzer with an empty board) from a user's position; a
// carriage return and what follows it are left out, to keep it one line.
// The console says which castling letters named no rook; xboard has no
// reply for it.
void xboard_setboard(char *line)
{
    const char *p = line;
    while (*p == ' ')
        p++;
    while (*p && *p != ' ')
        p++;
    const char *why = new_game_from_fen(p);
    if (why == nullptr) {
        if (protocol_mode == PROTOCOL_CONSOLE && *dropped_castling_letters() != '\0')
            std::printf("Castling rights dropped (no rook to castle with): %s\n", dropped_castling_letters());
        return;
    }
    if (protocol_mode != PROTOCOL_WINBOARD) {
        std::printf("Illegal position: %s\n", why);
        return;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    int len = static_cast<int>(std::strcspn(p, "\r"));
    while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\t'))
        len--;
    if (len == 0)
        std::printf("tellusererror Illegal position: %s\n", why);
    else
        std::printf("tellusererror Illegal position: %.*s\n", len, p);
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

void xboard_quit(char *) { quit_program(); }

void xboard_default(char *line) { std::printf("Error (unknown command): %s\n", line); }
