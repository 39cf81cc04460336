// The session: the protocol spoken, the settings an interface gives beside
// the position, how a game starts, and the one reset that puts all of it
// back as the program starts.
#pragma once

#include "frontend/options.h"
#include "frontend/room.h"
#include "search/limits.h"
#include "search/timecontrol.h"

constexpr int PROTOCOL_CONSOLE = 0;
constexpr int PROTOCOL_WINBOARD = 1;
constexpr int PROTOCOL_UCI = 2;
constexpr int PROTOCOL_COUNT = 3;

constexpr int NEITHER_SIDE = 8;

extern int protocol_mode;     // 0 console, 1 WinBoard, 2 UCI; never goes back to 0
// The room of each protocol, by mode; installed once at start-up.
extern const protocol_room *protocol_rooms[PROTOCOL_COUNT];
extern bool new_game_pending; // "new" or UCI "position" waits for the command loop
extern bool show_thinking;    // thinking output on or off
extern bool analyze_mode;     // "analyze" until "exit" or "go": analysis; "new" keeps force mode
extern bool force_mode;       // moves are recorded, not answered
extern int engine_side;       // side the engine plays: 1, -1, or 8 for neither

// Thinking on the opponent's time.
extern bool pondering_enabled;  // "hard"/"easy", UCI option Ponder
extern bool is_pondering;       // a ponder position is on the board (UCI: a ponder search runs)
extern bool ponder_ended;       // the ponder search has returned
extern bool ponder_hit;         // the opponent played the guess

// How the engine plays its moves, as "sd", "st", "level", "time" and
// "otim" set it, and the options that change its play.
struct play_settings {
    int depth;             // plies
    int seconds_per_move;  // set by "st", or by the whole-second rules' plan
    bool plan_from_clock;  // a level is set: the clock plans each move
    time_control clock;
    // The engine's own clock and increment to the millisecond, as the
    // interface sends them.
    long long time_left_ms;
    long long increment_ms;
    // The budget "otim" planned from the clock, in milliseconds; -1 until
    // the clock of the control comes, when a move takes seconds_per_move.
    long long planned_ms;
    long long planned_soft_ms;  // and the modern search's soft limit with it; 0: none
    bool millisecond_clock;  // option "Millisecond Clock"
    int move_overhead_ms;    // option "Move Overhead"
    int multipv;           // lines of thinking per iteration (option "MultiPV")
    bool limit_strength;   // play at the level of elo ("UCI_LimitStrength", "elo")
    int elo;
    bool modern_search;    // the modern search and tuned evaluation play (option "Modern Search")
};
extern play_settings play;
// Threads of the searches that play or analyse (the Threads option).
extern int search_threads;
// The UCI option UCI_AnalyseMode: the interface analyses, and "go" never
// answers from the book.
extern bool uci_analyse_mode;

// The options of both protocols, one row each, in the order of UCI's
// "option" lines and xboard's features.
extern const option_table session_options;

// The limits of a search that plays a move by the play settings.
search_limits play_limits();
// The options of the session that every search takes: its lines, and for
// a search that plays a move, the playing level.
void add_play_options(search_limits &limits, bool plays);
// The thinking budget of a move by the play settings, in milliseconds. A
// fixed time per move keeps the margin of fixed_move_budget.
long long play_budget_ms();

// A move planned from the clock.
struct move_plan {
    int seconds;          // the whole-second rules' budget
    long long budget_ms;  // the budget the move takes
    long long soft_ms;    // the modern search's soft limit; 0: none
    int depth;            // plies
};
// Plans a move from the clock of the side about to move, given in whole
// seconds as the whole-second rules read it and to the millisecond, by
// the session's rules. With the option Millisecond Clock or a level, the
// millisecond clock's (plan_move_ms), with no depth limit: the
// whole-second rules give up to a second a move at short clocks, which
// their depth limits usually end much sooner, and a level's several lines
// take longer to reach them. Otherwise the whole-second rules (plan_time),
// the budget cut to what the clock leaves (fit_to_clock).
move_plan plan_clock_move(const time_control &clock, long long time_left_ms, long long increment_ms);

// A new game from the start position: the position, the book switched back
// on when the user allows it, no pondering, the engine playing Black. The
// transposition table is kept.
void new_game();
// A new game from a set-up position: as new_game, then the position of the
// FEN text, the table emptied, the book off, the engine playing the side
// not to move; returns nullptr. A text that set_position_from_fen refuses
// changes nothing, and its reason is returned.
const char *new_game_from_fen(const char *fen);

// A new game of Chess960 from start position number (0 .. 959): as
// new_game, under the Chess960 rules.
void new_chess960_game(int number);

// Every setting as the program starts (thinking shown, three seconds a
// move, the clock planned from the time controls, every option at its
// default but Hash, whose size comes from quelmar.ini), no line kept from
// a search, each room's own state reset, the given protocol mode, and a
// new game. Start-up runs it; so do the tests before each case.
void reset_session(int mode);
