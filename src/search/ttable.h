// Transposition table: one heap block of fixed-size entries, indexed by
// position_key modulo the entry count, replaced on every store.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"

constexpr int TT_BOUND_EXACT = 1;
constexpr int TT_BOUND_UPPER = 2;  // no move reached alpha
constexpr int TT_BOUND_LOWER = 3;  // a move reached beta

constexpr int TT_DEFAULT_MB = 16;
constexpr int TT_MIN_MB = 1;
constexpr int TT_MAX_MB = 1024;

// The entry count is worked out from 36 bytes an entry, the size of the
// first layout, which had the whole move. An entry keeps the squares of its
// move only (the rest of a move is of no use to the search) and packs them
// with the value and the bound in 32 bits, so that four entries share a
// cache line and the table takes less than half the memory its count once
// did. Every field holds its whole range: values stay within
// +-(INFINITE_SCORE + MAX_PLY), the depth is that of any search.
//
// The table is shared by the search threads, which read and write entries
// without locks: an entry is two words, its data and the position's key
// xor the data, each read and written whole. An entry torn by two writers
// (the data of one, the check of the other) fails the key test, so a probe
// never takes one position's move or score for another's.
struct alignas(16) tt_entry {
    std::atomic<uint64_t> check;  // key of the stored position xor data
    std::atomic<uint64_t> data;   // depth, value, bound, from and to (tt_fields)
};
static_assert(sizeof(tt_entry) == 16, "tt_entry must be 16 bytes");

// An entry's data, unpacked.
struct tt_fields {
    int depth;  // remaining depth in tenths of a ply
    int value;  // 17 bits: mate scores relative to the stored position
    int bound;  // 2 bits
    int from;   // best move, 7 bits: from and to squares; from == -1 means none
    int to;     // 6 bits
};

extern tt_entry *tt_entries;
extern int tt_size;
extern int tt_megabytes;

// The entry at index i, when it holds the position of key; false otherwise.
bool tt_read(int i, uint64_t key, tt_fields *fields);

void tt_allocate();
void tt_clear();
void tt_free();
// Replaces the table by an empty one of megabytes (TT_MIN_MB .. TT_MAX_MB);
// false, the table unchanged, for any other size.
bool tt_resize(long long megabytes);
// Per mille of the entries that hold a position, from a sample of them.
int tt_hashfull();
void tt_store(int depth, int value, int bound, move mv);
// The entry of a key: key modulo tt_size.
uint64_t tt_slot(uint64_t key);

// Asks the memory for the entry of a key ahead of its probe.
inline void tt_prefetch(uint64_t key) { __builtin_prefetch(&tt_entries[tt_slot(key)]); }

// Outcome of a probe at a node of alphabeta.
enum class tt_probe_result { none, cut, no_null };
tt_probe_result tt_probe(int depth, int alpha, int beta, int *value);
