// Move-generator self-test: leaf counts of the legal move tree.
#pragma once

// The leaves of the legal move tree from ply `level` down to ply `last`
// (depth last - level + 1), counted in 64 bits.
long long perft_count(int level, int last);
// The deepest count the move and history stacks have room for here.
int max_perft_depth();
