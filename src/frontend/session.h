// The session: the settings an interface gives beside the position, how a
// game starts, and the one reset that puts all of it back as the program
// starts.
#pragma once

constexpr int PROTOCOL_CONSOLE = 0;
constexpr int PROTOCOL_WINBOARD = 1;
constexpr int PROTOCOL_UCI = 2;

constexpr int NEITHER_SIDE = 8;

extern int protocol_mode;     // 0 console, 1 WinBoard, 2 UCI; never goes back to 0
extern int new_game_pending;  // "new" or UCI "position" waits for the command loop
extern int show_thinking;     // thinking output on (1) or off (0)
extern bool analyze_mode;     // "analyze" until "exit" or "go": analysis; "new" keeps force mode
extern int force_mode;        // 1: moves are recorded, not answered
extern int engine_side;       // side the engine plays: 1, -1, or 8 for neither

// A new game from the start position: the position, the book switched back
// on when the user allows it, no pondering, the engine playing Black. The
// transposition table is kept.
void new_game();
// A new game from a set-up position: as new_game, then the position of the
// FEN text, the table emptied, the book off, the engine playing the side
// not to move; returns nullptr. A text that set_position_from_fen refuses
// changes nothing, and its reason is returned.
const char *new_game_from_fen(const char *fen);

// Every setting as the program starts (thinking shown, the book on,
// pondering off, three seconds a move, the clock planned from the time
// controls), no line kept from a search, the given protocol mode, and a
// new game. Start-up runs it; so do the tests before each case.
void reset_session(int mode);
