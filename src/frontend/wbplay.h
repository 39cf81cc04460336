// Play commands of the console and WinBoard: usermove, go, undo, remove, hint.
#pragma once

void xboard_usermove(char *line);
void xboard_go(char *line);
void xboard_undo(char *line);
void xboard_remove(char *line);
void xboard_hint(char *line);
