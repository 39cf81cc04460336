#include "frontend/session.h"

#include "board/board.h"
#include "board/fen.h"
#include <cstdio>

#include "book/book.h"
#include "book/polyglot.h"
#include "frontend/input.h"
#include "frontend/options.h"
#include "search/level.h"
#include "search/limits.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "tablebase/gaviota.h"

// Set by reset_session at start-up.
int protocol_mode;
const protocol_room *protocol_rooms[PROTOCOL_COUNT];
bool new_game_pending;
bool show_thinking;
bool analyze_mode;
bool force_mode;
int engine_side;
bool pondering_enabled;
bool is_pondering;
bool ponder_ended;
bool ponder_hit;
play_settings play;
int search_threads;
bool uci_analyse_mode;

// OwnBook switches the current game's book with the user's choice.
static void follow_book_choice(long long) { use_book = book_enabled; }

// A refused book file is said in the words of the protocol spoken, and the
// engine plays on without a book file.
static void open_book_file(long long)
{
    const char *why = load_book_file(book_file_path);
    if (why == nullptr)
        return;
    if (protocol_mode == PROTOCOL_UCI)
        std::printf("info string BookFile refused: %s\n", why);
    else if (protocol_mode == PROTOCOL_WINBOARD)
        std::printf("tellusererror BookFile refused: %s\n", why);
    else
        std::printf("BookFile refused: %s\n", why);
    book_file_path[0] = '\0';
}

// The endgame tables of GaviotaTbPath, opened again with the cache of
// GaviotaTbCache; refused, they are said so as a refused book file is, and
// the engine plays on without tables.
static void open_tables(long long)
{
    const char *why = load_tables(table_path, table_cache_mb);
    if (why == nullptr)
        return;
    if (protocol_mode == PROTOCOL_UCI)
        std::printf("info string GaviotaTbPath refused: %s\n", why);
    else if (protocol_mode == PROTOCOL_WINBOARD)
        std::printf("tellusererror GaviotaTbPath refused: %s\n", why);
    else
        std::printf("GaviotaTbPath refused: %s\n", why);
    table_path[0] = '\0';
}

static void resize_table(long long megabytes) { tt_resize(megabytes); }

static void clear_table(long long) { tt_clear(); }

// Chess960 rules for the positions that follow; castling is then written
// as the king taking its own rook. The flag is thread-local, as the whole
// board is: a row cannot hold its address, and the commands' thread sets
// its own.
static void play_chess960(long long on) { pos.chess960 = on != 0; }

// UCI's "option" lines and xboard's features list the options in this
// order. constexpr: the table is constant data, in place before any code runs.
static constexpr option_row option_rows[] = {
    check_option("OwnBook", nullptr, &book_enabled, true).then(follow_book_choice),
    text_option(OPTION_FILE, "BookFile", "BookFile", book_file_path, BOOK_PATH_SIZE, "").then(open_book_file),
    check_option("Book Best Move", "Book Best Move", &book_best_move, false),
    check_option("Ponder", nullptr, &pondering_enabled, false),
    // kept at reset: quelmar.ini gives the size at start-up
    spin_option("Hash", nullptr, nullptr, TT_DEFAULT_MB, TT_MIN_MB, TT_MAX_MB)
        .then(resize_table).needs("a size in MB, from").unit(" MB").kept_at_reset(),
    button_option("Clear Hash", nullptr, clear_table),
    spin_option("Threads", nullptr, &search_threads, 1, 1, THREADS_MAX).needs("a count, from"),
    check_option("UCI_Chess960", nullptr, nullptr, false).then(play_chess960),
    spin_option("MultiPV", "MultiPV", &play.multipv, 1, 1, MULTIPV_MAX),
    check_option("UCI_LimitStrength", "Limit Strength", &play.limit_strength, false),
    spin_option("UCI_Elo", "Elo", &play.elo, ELO_DEFAULT, ELO_MIN, ELO_MAX),
    check_option("Millisecond Clock", "Millisecond Clock", &play.millisecond_clock, false),
    spin_option("Move Overhead", "Move Overhead", &play.move_overhead_ms, MOVE_OVERHEAD_DEFAULT_MS, 0,
                MOVE_OVERHEAD_MAX_MS),
    check_option("UCI_AnalyseMode", nullptr, &uci_analyse_mode, false),
    check_option("Modern Search", "Modern Search", &play.modern_search, false),
    text_option(OPTION_PATH, "GaviotaTbPath", "GaviotaTbPath", table_path, TABLE_PATH_SIZE, "").then(open_tables),
    spin_option("GaviotaTbCache", "GaviotaTbCache", &table_cache_mb, TABLE_CACHE_DEFAULT_MB, 1, TABLE_CACHE_MAX_MB)
        .then(open_tables).needs("a size in MB, from").unit(" MB"),
};
const option_table session_options = {option_rows, static_cast<int>(sizeof(option_rows) / sizeof(option_rows[0]))};

long long play_budget_ms()
{
    if (play.plan_from_clock && play.planned_ms >= 0)
        return play.planned_ms;
    const long long ms = static_cast<long long>(play.seconds_per_move) * 1000;
    if (!play.plan_from_clock && play.seconds_per_move < ONE_HOUR_S)
        return fixed_move_budget(ms);
    return ms;
}

move_plan plan_clock_move(const time_control &clock, long long time_left_ms, long long increment_ms)
{
    const time_plan plan = plan_time(clock);
    // A level plays on the modern search and plans by its rules.
    if (play.modern_search || play.limit_strength) {
        const modern_budget b = plan_modern_move(time_left_ms, increment_ms, clock.moves_to_go, play.move_overhead_ms);
        return {plan.seconds, b.hard_ms, b.soft_ms, FULL_DEPTH};
    }
    if (play.millisecond_clock)
        return {plan.seconds, plan_move_ms(time_left_ms, increment_ms, clock.moves_to_go, play.move_overhead_ms), 0,
                FULL_DEPTH};
    return {plan.seconds, fit_to_clock(plan.seconds * 1000LL, time_left_ms, clock.moves_to_go, play.move_overhead_ms),
            0, plan.depth};
}

search_limits play_limits()
{
    search_limits limits;
    limits.depth = play.depth;
    limits.budget_ms = play_budget_ms();
    if (play.plan_from_clock && play.planned_ms >= 0)
        limits.soft_ms = play.planned_soft_ms;
    limits.book = use_book;
    limits.threads = search_threads;
    add_play_options(limits, true);
    return limits;
}

void add_play_options(search_limits &limits, bool plays)
{
    limits.multipv = play.multipv;
    limits.modern = play.modern_search;
    if (plays && play.limit_strength)
        limit_strength(limits, play.elo);
}

// What a new game resets beside the position.
static void start_game()
{
    if (book_enabled)
        use_book = true;
    ponder_move = no_move;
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
    engine_side = -pos.side_to_move;
    return nullptr;
}

void new_chess960_game(int number)
{
    pos.chess960 = true;
    new_game();
    set_chess960_position(number);
}

void reset_session(int mode)
{
    drop_deferred_lines();
    for (const protocol_room *room : protocol_rooms) {
        if (room != nullptr && room->reset != nullptr)
            room->reset();
    }
    protocol_mode = mode;
    new_game_pending = false;
    show_thinking = true;
    analyze_mode = false;
    force_mode = false;
    ponder_ended = true;
    play = play_settings{};
    play.depth = FULL_DEPTH;
    play.seconds_per_move = 3;
    play.plan_from_clock = true;
    play.planned_ms = -1;
    reset_options(session_options);
    close_tables();
    new_game();
}
