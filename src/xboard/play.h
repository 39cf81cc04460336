// Play commands of the console and WinBoard: usermove, go, undo, remove,
// hint, and WinBoard's analyze.
#pragma once

void xboard_usermove(char *line);
void xboard_go(char *line);
void xboard_undo(char *line);
void xboard_remove(char *line);
void xboard_hint(char *line);
void xboard_analyze(char *line);
