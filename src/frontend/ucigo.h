// UCI "go": search limits from the line, the search, "bestmove".
#pragma once

// A "go infinite" or "go ponder" holds its "bestmove" until "stop" or
// "ponderhit" (a "position" during the search stops it as "stop" does),
// even when its search has ended by itself: the answer then waits.
extern bool bestmove_on_hold;
extern bool answer_waiting;

// Releases the hold: the answer that waits is given now. "stop" and
// "ponderhit" release it, and so do the end of input and the commands that
// would search or change the position, since every "go" gets its answer on
// the position it searched.
void give_held_answer();

void uci_go(char *line);
