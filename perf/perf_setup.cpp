#include "perf_setup.h"

#include "frontend/session.h"
#include "frontend/startup.h"

void perf_setboard(const char *fen)
{
    static bool started = false;
    if (!started) {
        init_engine();
        started = true;
    }
    new_game_from_fen(fen);
}
