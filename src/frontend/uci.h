// UCI control commands; "go" is in ucigo.h.
#pragma once

void UCI_uci(char *line);
void UCI_isready(char *line);
void UCI_setoption(char *line);
void UCI_position(char *line);
void UCI_position2(char *line);
void UCI_stop(char *line);
void UCI_ponderhit(char *line);
void UCI_quit(char *line);
void UCI_default(char *line);

// Index of text in line, or 0 when absent: a name counts only behind the
// command word, so index 0 never names a match.
int find_at(const char *line, const char *text);
// Copies the word that starts `offset` characters behind the start of
// `anchor` in line (at most size - 1 characters, up to a blank or the end).
void word_behind(const char *line, const char *anchor, int offset, char *out, int size);
