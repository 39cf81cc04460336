// UCI "go": the search's limits from the session and the line, the search,
// "bestmove".
#pragma once

// Releases the hold of a "go infinite" or "go ponder", which keeps its
// "bestmove" until "stop" or "ponderhit" even when its search has ended by
// itself: the answer that waits is given now. "stop" and "ponderhit"
// release it, and so do the end of input and the commands that would
// search or change the position, since every "go" gets its answer on the
// position it searched.
void give_held_answer();
// "ponderhit": the ponder search goes on as the engine's own, with the
// budget of its "go" counted from its start.
void play_on_after_ponderhit();
// Forgets a held answer, as the program starts.
void forget_held_answer();

void uci_go(char *line);
