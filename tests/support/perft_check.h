// Perft counts of known positions, checked with a per-move breakdown.
#pragma once

struct perft_case {
    const char *fen;
    int depth;
    long long nodes;
};

// Sets up c.fen and expects c.nodes leaves at c.depth; on a mismatch the
// failure lists the count under each root move, to compare with another
// program's divide.
void expect_perft(const perft_case &c);
