#include "frontend/session.h"

#include "board/board.h"
#include "board/fen.h"
#include "book/book.h"
#include "frontend/input.h"
#include "search/level.h"
#include "search/search.h"
#include "search/ttable.h"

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

bool plans_to_the_millisecond() { return play.millisecond_clock || play.limit_strength; }

long long play_budget_ms()
{
    if (play.plan_from_clock && plans_to_the_millisecond())
        return play.planned_ms;
    const long long ms = static_cast<long long>(play.seconds_per_move) * 1000;
    if (play.plan_from_clock)
        return ms < play.clock_cap_ms ? ms : play.clock_cap_ms;
    if (play.seconds_per_move < ONE_HOUR_S)
        return fixed_move_budget(ms);
    return ms;
}

search_limits play_limits()
{
    search_limits limits;
    limits.depth = play.depth;
    limits.budget_ms = play_budget_ms();
    limits.book = use_book;
    limits.threads = search_threads;
    add_play_options(limits, true);
    return limits;
}

void add_play_options(search_limits &limits, bool plays)
{
    limits.multipv = play.multipv;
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
    engine_side = -side_to_move;
    return nullptr;
}

void new_chess960_game(int number)
{
    chess960 = true;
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
    book_enabled = true;
    use_book = true;
    pondering_enabled = false;
    ponder_ended = true;
    play = {FULL_DEPTH, 3, true, {}, MAX_BUDGET_MS, false, 0, 0, 0, MOVE_OVERHEAD_DEFAULT_MS, 1, false, ELO_DEFAULT};
    chess960 = false;
    search_threads = 1;
    new_game();
}
