// Console commands: the help text, the switches to the protocols, and a
// bare move typed at the prompt.
#pragma once

void console_help(char *line);
// "xboard" and "uci": the rest of the session speaks that protocol.
void console_xboard(char *line);
void console_uci(char *line);
// A word no row names: a move played as "usermove" with it, else an error.
void console_default(char *line);
