// Engine set-up shared by the benchmarks.
#pragma once

// Puts the engine into the position of a FEN text; the first call also does
// the one-time start-up (distance table, transposition table).
void perf_setboard(const char *fen);
