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

static inline uint64_t pack(const tt_fields &f)
{
    return static_cast<uint32_t>(f.depth) | (static_cast<uint64_t>(f.value) & 0x1FFFF) << 32 |
           static_cast<uint64_t>(f.bound & 3) << 49 | (static_cast<uint64_t>(f.from) & 0x7F) << 51 |
           static_cast<uint64_t>(f.to & 0x3F) << 58;
}

static inline tt_fields unpack(uint64_t d)
{
    tt_fields f;
    f.depth = static_cast<int32_t>(static_cast<uint32_t>(d));
    f.value = static_cast<int32_t>(static_cast<uint32_t>(d >> 32) << 15) >> 15;
    f.bound = static_cast<int>(d >> 49 & 3);
    f.from = static_cast<int32_t>(static_cast<uint32_t>(d >> 51) << 25) >> 25;
    f.to = static_cast<int>(d >> 58 & 0x3F);
    return f;
}

static inline void write_entry(tt_entry &e, uint64_t key, uint64_t data)
{
    e.data.store(data, std::memory_order_relaxed);
    e.check.store(key ^ data, std::memory_order_relaxed);
}

// The entry's data when it holds the position of key.
static inline bool read_entry(const tt_entry &e, uint64_t key, uint64_t *data)
{
    *data = e.data.load(std::memory_order_relaxed);
    return (e.check.load(std::memory_order_relaxed) ^ *data) == key;
}

bool tt_read(int i, uint64_t key, tt_fields *fields)
{
    uint64_t d;
    if (!read_entry(tt_entries[i], key, &d))
        return false;
    *fields = unpack(d);
    return true;
}

// An empty entry holds the position of key 0, with no move and a depth no
// probe reaches.
void tt_clear()
{
    const uint64_t empty = pack({-500, 0, 0, -1, 0});
    for (int i = 0; i < tt_size; i++)
        write_entry(tt_entries[i], 0, empty);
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

int tt_hashfull()
{
    // The first thousand entries stand for the table: keys spread evenly.
    const uint64_t empty = pack({-500, 0, 0, -1, 0});
    const int sample = tt_size < 1000 ? tt_size : 1000;
    int used = 0;
    for (int i = 0; i < sample; i++)
        used += tt_entries[i].data.load(std::memory_order_relaxed) != empty;
    return used * 1000 / sample;
}

static inline tt_entry &slot()
{
    return tt_entries[tt_slot(pos.position_key)];
}

void tt_store(int depth, int value, int bound, move mv)
{
    if (sl.stop_search)
        return;
    tt_entry &e = slot();
    if (value > MATE_SCORE_BOUND)
        value += pos.ply;
    else if (value < -MATE_SCORE_BOUND)
        value -= pos.ply;
    assert(value >= -(INFINITE_SCORE + MAX_PLY) && value <= INFINITE_SCORE + MAX_PLY);
    tt_fields f = {depth, value, bound, mv.from, mv.to};
    // Without a move of its own, a store keeps the move the entry holds for the same position.
    uint64_t old;
    if (mv.from == -1 && read_entry(e, pos.position_key, &old)) {
        const tt_fields kept = unpack(old);
        f.from = kept.from;
        f.to = kept.to;
    }
    write_entry(e, pos.position_key, pack(f));
}

tt_probe_result tt_probe(int depth, int alpha, int beta, int *value)
{
    uint64_t d;
    if (!read_entry(slot(), pos.position_key, &d))
        return tt_probe_result::none;
    const tt_fields e = unpack(d);
    tt_probe_result result = tt_probe_result::none;
    if (pos.ply != 0 && e.depth >= depth) {
        int v = e.value;
        if (v > MATE_SCORE_BOUND)
            v -= pos.ply;
        else if (v < -MATE_SCORE_BOUND)
            v += pos.ply;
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
    sl.hash_move[pos.ply] = {e.from, e.to, 0, 0};
    return result;
}
