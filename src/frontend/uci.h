// UCI control commands; "go" is in ucigo.h.
#pragma once

void uci_identify(char *line);
// The next "position" sets the game up; like "new", it keeps the hash table.
void uci_newgame(char *line);
void uci_isready(char *line);
void uci_setoption(char *line);
void uci_position(char *line);
void uci_apply_position(char *line);
void uci_stop(char *line);
void uci_ponderhit(char *line);
void uci_quit(char *line);
void uci_default(char *line);

// Index of text in line, or 0 when absent: a name counts only behind the
// command word, so index 0 never names a match.
int find_at(const char *line, const char *text);
// Copies the word that starts `offset` characters behind the start of
// `anchor` in line (at most size - 1 characters, up to a blank or the end).
void word_behind(const char *line, const char *anchor, int offset, char *out, int size);
