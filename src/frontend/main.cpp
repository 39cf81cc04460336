/*
 * Starts the engine, then hands control to the command loop, which never returns.
 */
#include "frontend/commands.h"

#include "frontend/startup.h"

int main()
{
    start_engine();
    command_loop();
}
