// Transposition table: one heap block of fixed-size entries, indexed by
// position_key modulo the entry count, replaced on every store.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int TT_BOUND_EXACT = 1;
constexpr int TT_BOUND_UPPER = 2;  // no move reached alpha
constexpr int TT_BOUND_LOWER = 3;  // a move reached beta

constexpr int TT_DEFAULT_MB = 16;
constexpr int TT_MAX_MB = 1024;

#pragma pack(push, 4)
struct tt_entry {
    move m;          // best move; from == -1 means none
    uint64_t hash;   // full key of the stored position
    int depth;       // remaining depth in tenths of a ply
    int bound;
    int value;       // mate scores relative to the stored position
};
#pragma pack(pop)
// The entry count is worked out from 36 bytes an entry.
static_assert(sizeof(tt_entry) == 36, "tt_entry must be 36 bytes");

extern tt_entry *tt_entries;
extern int tt_size;
extern int tt_megabytes;

void tt_allocate();
void tt_clear();
void tt_free();
void tt_store(int depth, int value, int bound, move mv);
// The entry of a key: key modulo tt_size.
uint64_t tt_slot(uint64_t key);

// Outcome of a probe at a node of alphabeta.
enum class tt_probe_result { none, cut, no_null };
tt_probe_result tt_probe(int depth, int alpha, int beta, int *value);
