// Thinking on the opponent's time under the console and WinBoard: after
// its move the engine plays the reply it expects and searches on, until
// the opponent's move or another command ends it.
#pragma once

// Ponders on the expected reply, when there is one and the game goes on.
// A command that ends the pondering while its search runs leaves its line
// (note_ponder_interrupt) and stops the search; ponder() then takes the
// guess back and runs that line. True on a hit: the opponent played the
// guess, and the search's answer (best_move) is the engine's next move.
bool ponder();
// Whether the squares of a move's text (from, to) name the guess: the
// opponent's move is compared while the board shows the ponder search.
bool is_guess_text(int from, int to);
// Keeps the line of the command that ends the running ponder search.
void note_ponder_interrupt(const char *line);
// Forgets a kept line, as the program starts.
void forget_ponder_interrupt();
