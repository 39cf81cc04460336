// The commands every mode knows: the table's size and clearing, the board
// diagram, the book switch and the self-tests ("perft" counts the move
// tree, "bench" times the bench search).
#pragma once

void console_seth(char *line);
void console_clearh(char *line);
void print_board(char *line);
void xboard_book(char *line);
void xboard_perft(char *line);
void xboard_bench(char *line);
