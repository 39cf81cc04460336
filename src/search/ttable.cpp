#include "search/searchline.h"
#include "search/ttable.h"

#include <cstdio>
#include <cstdlib>


constexpr int TT_ENTRY_BYTES = 36;

tt_entry *pt_htable = nullptr;
int g_TTable_size = 0;
int g_TTable_memory_Mo = TT_DEFAULT_MB;  // 1 .. 1024

// g_hash modulo the entry count is worked out by multiplication with this
// 128-bit inverse (floor((2^128 - 1) / count) + 1, wrapping to 0 for a
// count of 1), exact for every 64-bit key: a division per node costs
// more than the rest of the probe.
static unsigned __int128 slot_inverse;

uint64_t TTableSlot(uint64_t key)
{
    const unsigned __int128 fraction = slot_inverse * key;
    const uint64_t count = static_cast<uint64_t>(g_TTable_size);
    const unsigned __int128 low = (fraction & ~uint64_t{0}) * static_cast<unsigned __int128>(count);
    const unsigned __int128 high = (fraction >> 64) * static_cast<unsigned __int128>(count);
    return static_cast<uint64_t>((high + (low >> 64)) >> 64);
}

void TTableInit()
{
    g_TTable_size = static_cast<int>(g_TTable_memory_Mo * 1000000.0 / TT_ENTRY_BYTES);
    slot_inverse = ~static_cast<unsigned __int128>(0) / static_cast<uint64_t>(g_TTable_size) + 1;
    pt_htable = static_cast<tt_entry *>(std::malloc(static_cast<size_t>(g_TTable_size) * sizeof(tt_entry)));
    if (pt_htable == nullptr) {
        // The engine cannot go on: say so in the exit status too, so that a
        // script or a match manager does not take it for a normal end.
        std::printf("Transposition table memory allocation failed\n");
        std::exit(EXIT_FAILURE);
    }
}

void TTableClear()
{
    for (int i = 0; i < g_TTable_size; i++) {
        pt_htable[i].hash = 0;
        pt_htable[i].depth = -500;
        pt_htable[i].m.from = -1;
    }
}

void TTableCleanup()
{
    std::free(pt_htable);
    pt_htable = nullptr;
}

static inline tt_entry &slot()
{
    return pt_htable[TTableSlot(g_hash)];
}

void TTableInsert(int depth, int value, int bound, move mv)
{
    if (stop_search)
        return;
    tt_entry &e = slot();
    if (value > MATE_SCORE_BOUND)
        value += ply;
    else if (value < -MATE_SCORE_BOUND)
        value -= ply;
    if (e.hash != g_hash || mv.from != -1)
        e.m = mv;
    e.hash = g_hash;
    e.value = value;
    e.bound = bound;
    e.depth = depth;
}

tt_probe_result TTableProbe(int depth, int alpha, int beta, int *value)
{
    tt_entry &e = slot();
    if (e.hash != g_hash)
        return tt_probe_result::none;
    tt_probe_result result = tt_probe_result::none;
    if (ply != 0 && e.depth >= depth) {
        int v = e.value;
        if (v > MATE_SCORE_BOUND)
            v -= ply;
        else if (v < -MATE_SCORE_BOUND)
            v += ply;
        switch (e.bound) {
        case TT_BOUND_EXACT:
            *value = v;
            return tt_probe_result::cut;
        case TT_BOUND_UPPER:
            if (v <= alpha) {
                *value = alpha;
                return tt_probe_result::cut;
            }
            if (v < beta)
                result = tt_probe_result::no_null;
            break;
        case TT_BOUND_LOWER:
            if (v >= beta) {
                *value = beta;
                return tt_probe_result::cut;
            }
            break;
        default:
            break;
        }
    }
    hashmv[ply] = e.m;
    return result;
}
