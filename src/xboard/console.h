// Console commands: the help text, the level and the clock, the switches to the protocols, and a
// bare move typed at the prompt.
#pragma once

void console_help(char *line);
// "xboard" and "uci": the rest of the session speaks that protocol.
void console_xboard(char *line);
void console_uci(char *line);
// "chess960 <n>": a Chess960 game from start position n (0 .. 959).
void console_chess960(char *line);
// "elo <n>": the playing level of Elo n; "elo off": full strength.
void console_elo(char *line);
// "msclock on|off": the millisecond clock.
void console_msclock(char *line);
void console_modern(char *line);
// A word no row names: a move played as "usermove" with it, else an error.
void console_default(char *line);
