// Move-generator self-test: leaf counts of the legal move tree.
#pragma once

long long perft_count(int level, int last);
void xboard_perft(char *line);
