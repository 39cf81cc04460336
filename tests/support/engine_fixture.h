// Shared helpers for the in-process tests.
#pragma once

#include <string>

#include "board/board.h"

// Sets up a position from a FEN (through the setboard command).
void set_fen(const std::string &fen);
// Plays moves given in coordinate notation ("e2e4 e7e5"); false if one is not legal.
bool play_moves(const std::string &moves);
// Runs a command line through the dispatcher of the current mode and
// returns what it printed.
std::string run_command(const std::string &line);
// Clears what the move generator's ordering scores read: killers, history,
// the principal variation and the table moves.
void reset_ordering();
// A move in coordinate notation ("e2e4", "a7a8q"), written independently
// of the engine's own notation code.
std::string move_text(const move &m);
