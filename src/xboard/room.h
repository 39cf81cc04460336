// The rooms of the console and of WinBoard: their command tables, and
// what the command loop asks of them (a new game once "new" has returned,
// the analysis whenever no command waits).
#pragma once

#include "frontend/room.h"

extern const protocol_room console_room;
extern const protocol_room xboard_room;
