#include "search/searchline.h"

#include "search/ttable.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>


constexpr int TT_ENTRY_BYTES = 36;

tt_entry *tt_entries = nullptr;
int tt_size = 0;
int tt_megabytes = TT_DEFAULT_MB;  // 1 .. 1024

// position_key modulo the entry count is worked out by multiplication with this
// 128-bit inverse (floor((2^128 - 1) / count) + 1, wrapping to 0 for a
// count of 1), exact for every 64-bit key: a division per node costs
// more than the rest of the probe.
static unsigned __int128 slot_inverse;

uint64_t tt_slot(uint64_t key)
{
    const unsigned __int128 fraction = slot_inverse * key;
    const uint64_t count = static_cast<uint64_t>(tt_size);
    const unsigned __int128 low = (fraction & ~uint64_t{0}) * static_cast<unsigned __int128>(count);
    const unsigned __int128 high = (fraction >> 64) * static_cast<unsigned __int128>(count);
    return static_cast<uint64_t>((high + (low >> 64)) >> 64);
}

void tt_allocate()
{
    tt_size = static_cast<int>(tt_megabytes * 1000000.0 / TT_ENTRY_BYTES);
    slot_inverse = ~static_cast<unsigned __int128>(0) / static_cast<uint64_t>(tt_size) + 1;
    constexpr size_t LINE = 64;
    const size_t bytes = (static_cast<size_t>(tt_size) * sizeof(tt_entry) + LINE - 1) / LINE * LINE;
    tt_entries = static_cast<tt_entry *>(std::aligned_alloc(LINE, bytes));
    if (tt_entries == nullptr) {
        // The engine cannot go on: say so in the exit status too, so that a
        // script or a match manager does not take it for a normal end.
        std::printf("Transposition table memory allocation failed\n");
        std::exit(EXIT_FAILURE);
    }
}

void tt_clear()
{
    for (int i = 0; i < tt_size; i++) {
        tt_entries[i].hash = 0;
        tt_entries[i].depth = -500;
        tt_entries[i].from = -1;
    }
}

void tt_free()
{
    std::free(tt_entries);
    tt_entries = nullptr;
}

bool tt_resize(long long megabytes)
{
    if (megabytes < TT_MIN_MB || megabytes > TT_MAX_MB)
        return false;
    tt_free();
    tt_megabytes = static_cast<int>(megabytes);
    tt_allocate();
    tt_clear();
    return true;
}

static inline tt_entry &slot()
{
    return tt_entries[tt_slot(position_key)];
}

void tt_store(int depth, int value, int bound, move mv)
{
    if (stop_search)
        return;
    tt_entry &e = slot();
    if (value > MATE_SCORE_BOUND)
        value += ply;
    else if (value < -MATE_SCORE_BOUND)
        value -= ply;
    assert(value >= -(INFINITE_SCORE + MAX_PLY) && value <= INFINITE_SCORE + MAX_PLY);
    if (e.hash != position_key || mv.from != -1) {
        e.from = mv.from;
        e.to = static_cast<uint32_t>(mv.to);
    }
    e.hash = position_key;
    e.depth = depth;
    e.value = value;
    e.bound = static_cast<uint32_t>(bound);
}

tt_probe_result tt_probe(int depth, int alpha, int beta, int *value)
{
    tt_entry &e = slot();
    if (e.hash != position_key)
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
    hash_move[ply] = {e.from, static_cast<int>(e.to), 0, 0};
    return result;
}
