// Repetition counters over the history since the last irreversible move.
#pragma once

// Earlier occurrences of the current position (the search's test).
int repetitions();
// Occurrences including the current one, entry hply counted (the game's test).
int game_repetitions();
