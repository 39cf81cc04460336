// The program's command-line arguments. Without any, the engine reads its
// commands on standard input, as interfaces start it; with them it does
// the one thing they ask and exits.
#pragma once

// Runs what the arguments ask ("--help", "--version", "bench",
// "perft <depth>") and returns the exit status: 0 once done, 2 with the
// usage on standard error for anything else. argv[0] is the program.
int run_arguments(int argc, char **argv);
