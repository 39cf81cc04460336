// UCI "go perft <depth>": the leaf count of every root move and their sum,
// as interfaces and test scripts read them.
#pragma once

// When the "go" line asks for perft, counts and prints, playing nothing and
// giving no "bestmove", and returns true; false for any other "go".
bool uci_go_perft(const char *line);
