/*
 * Fills the session's table of rooms, indexed by protocol mode, with their addresses.
 */
#include "program.h"

#include "frontend/session.h"
#include "uci/room.h"
#include "xboard/room.h"

void install_protocol_rooms()
{
    protocol_rooms[PROTOCOL_CONSOLE] = &console_room;
    protocol_rooms[PROTOCOL_WINBOARD] = &xboard_room;
    protocol_rooms[PROTOCOL_UCI] = &uci_room;
}
