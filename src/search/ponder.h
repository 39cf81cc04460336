// Thinking on the opponent's time under the console and WinBoard.
#pragma once

#include "frontend/input.h"

extern bool option_use_pondering;  // "hard"/"easy", UCI option Ponder
extern bool is_pondering;          // a ponder position is on the board (UCI: a ponder search runs)
extern bool ponder_ended;          // the ponder search has returned
extern bool ponder_etait_juste;    // the opponent played the guess
extern char ponder_jouer_coup[INPUT_LINE_SIZE];  // the opponent's usermove line, replayed after a wrong guess
extern bool revenir_dans_go;       // notes of the commands that interrupted pondering
extern bool revenir_dans_hint;
extern bool revenir_dans_undo;
extern bool revenir_dans_remove;

void ponder();
