// Shared helpers for the in-process tests.
#pragma once

#include <string>

#include "board/board.h"

// Sets up a position from a FEN as the setboard command does; a refused
// FEN fails the test.
void set_fen(const std::string &fen);
// Writes the position of a FEN onto the board past the checks of the FEN
// reader, for the tests of how the board layer copes with a position that
// no set-up gives (no king, two kings, the side not to move in check). The
// placement fills the board from a8 as far as it goes, the last king of a
// side is the one recorded; the side, the castling letters, the en-passant
// square and the clock are taken as written.
void set_unchecked_position(const std::string &fen);
// Plays moves given in coordinate notation ("e2e4 e7e5", castling e1g1 in
// standard chess, the king taking its rook in Chess960); false if one is
// not legal.
bool play_moves(const std::string &moves);
// Runs a command line through the dispatcher of the current mode and
// returns what it printed.
std::string run_command(const std::string &line);
// Clears what the move generator's ordering scores read: killers, history,
// the principal variation and the table moves.
void reset_ordering();
// One fixed-depth search of a position from an empty table, as "setboard",
// "sd" and "go" do it: the search tree it walks, pinned by node count.
struct tree_case {
    const char *fen;
    int depth;
    const char *best;  // the move the search returns
    const char *last;  // its last thinking line without the time: score, nodes, line
};
// Runs the search of c and checks the move and the whole last thinking line.
void expect_search_tree(const tree_case &c);

// A move in coordinate notation ("e2e4", "a7a8q"), written independently
// of the engine's own notation code. Castling, judged on the board, which
// should show the position the move is played from, is e1g1 in standard
// chess and the king taking its rook in Chess960.
std::string move_text(const move &m);
