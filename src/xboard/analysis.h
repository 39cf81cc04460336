// Analysis under xboard: from "analyze" to "exit" the engine searches the
// position on the board whenever no command waits, shows its thinking and
// never plays a move.
#pragma once

// "analyze": force mode, and the position on the board waits for its analysis.
void start_analysis();
// "exit": force mode stays; a running analysis stops.
void end_analysis();
// The position has changed or a command stopped its analysis: it is
// analysed (again) once no command waits.
void analyse_again();
// Analysis mode is on, the position waits for its analysis, and input is open.
bool analysis_due();
// Searches the position with no deadline and no depth limit, the book left
// out, until a command stops it or it has gone as deep as it can. A position
// without a legal move, or with too little material to mate, is not searched.
void analyse();

// Replies during analysis mode, running or not. "."'s status line
// "stat01: time nodes ply mvleft mvtot [mvname]": centiseconds, the depth
// in progress, the legal moves still to search at the root after the one
// being searched, the legal moves, and that move.
void print_analysis_status();
// "hint": the best move of the analysis so far, when it has one.
void print_analysis_hint();
// "bk": the moves the book holds for the position (none once the book is
// off or the game began from a set-up position), then an empty line.
void print_book_moves();
// "exclude MOVE", "exclude all", "include MOVE", "include all": the root
// moves the analysis of the position on the board leaves out (a list that
// another position starts empty); the analysis starts again on the rest.
void xboard_exclude(char *line);
void xboard_include(char *line);
