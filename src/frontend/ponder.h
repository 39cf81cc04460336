// Thinking on the opponent's time under the console and WinBoard.
#pragma once

#include "frontend/input.h"

extern bool pondering_enabled;  // "hard"/"easy", UCI option Ponder
extern bool is_pondering;          // a ponder position is on the board (UCI: a ponder search runs)
extern bool ponder_ended;          // the ponder search has returned
extern bool ponder_hit;    // the opponent played the guess
extern char missed_guess_line[INPUT_LINE_SIZE];  // the opponent's usermove line, replayed after a wrong guess
extern bool resume_go;       // notes of the commands that interrupted pondering
extern bool resume_hint;
extern bool resume_undo;
extern bool resume_remove;
extern bool resume_analyze;

void ponder();
