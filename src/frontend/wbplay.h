// Play commands of the console and WinBoard: usermove, go, undo, remove, hint.
#pragma once

void WB_usermove(char *line);
void WB_go(char *line);
void WB_undo(char *line);
void WB_remove(char *line);
void WB_hint(char *line);
