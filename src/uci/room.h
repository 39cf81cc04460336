// The room of UCI: its command table, and what the command loop asks of
// it (the position once "position" has returned, the held "bestmove").
#pragma once

#include "frontend/room.h"

extern const protocol_room uci_room;
