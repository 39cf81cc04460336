/*
 * Starts the engine once per process, protocol rooms before init_engine, then begins a new game on
 * each call.
 */
#include "perf_setup.h"

#include "frontend/session.h"
#include "frontend/startup.h"
#include "program.h"

void perf_setboard(const char *fen)
{
    static bool started = false;
    if (!started) {
        install_protocol_rooms();
        init_engine();
        started = true;
    }
    new_game_from_fen(fen);
}
