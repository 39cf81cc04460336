// Console commands: help, hash-table size and clearing, the board diagram.
#pragma once

void DFLT_help(char *line);
void DFLT_seth(char *line);
void DFLT_clearh(char *line);
void DFLT_printboard(char *line);
