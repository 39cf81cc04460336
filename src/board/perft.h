// Move-generator self-test: leaf counts of the legal move tree.
#pragma once

long long perftoption(int level, int last);
void WB_perft(char *line);
