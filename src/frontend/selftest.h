// The engine's self-tests as commands: "perft" counts the move tree,
// "bench" times the bench searches.
#pragma once

void xboard_perft(char *line);
void xboard_bench(char *line);
