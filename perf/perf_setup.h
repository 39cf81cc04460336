// Engine set-up shared by the benchmarks.
#pragma once

// Puts the engine into the position of a FEN text; the first call also does
// the engine's one-time start-up.
void perf_setboard(const char *fen);
