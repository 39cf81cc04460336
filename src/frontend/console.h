// Console commands: help, hash-table size and clearing, the board diagram.
#pragma once

void console_help(char *line);
void console_seth(char *line);
void console_clearh(char *line);
void print_board(char *line);
