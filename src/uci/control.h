// UCI control commands; "go" is in go.h.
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
