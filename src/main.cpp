/*
 * Installs the protocol rooms, then runs either the arguments or the command loop.
 */
#include "frontend/cmdline.h"
#include "frontend/commands.h"
#include "frontend/startup.h"
#include "program.h"

int main(int argc, char **argv)
{
    install_protocol_rooms();
    if (argc > 1)
        return run_arguments(argc, argv);
    start_engine();
    command_loop();
}
