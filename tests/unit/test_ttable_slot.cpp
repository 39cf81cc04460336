// The table's slot of a key is the key modulo the entry count, for every
// 64-bit key: the multiplication that replaces the division must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "search/ttable.h"

namespace {

TEST(transposition_table, slot_is_the_key_modulo_the_entry_count)
{
    const int saved = tt_megabytes;
    for (int mb : {1, 3, 16, 64}) {
        tt_free();
        tt_megabytes = mb;
        tt_allocate();
        const uint64_t count = static_cast<uint64_t>(tt_size);
        std::vector<uint64_t> keys = {0, 1, count - 1, count, count + 1, 2 * count - 1,
                                      ~uint64_t{0}, ~uint64_t{0} - 1, uint64_t{1} << 63,
                                      (~uint64_t{0} / count) * count,
                                      (~uint64_t{0} / count) * count - 1};
        uint64_t x = 0x9E3779B97F4A7C15ULL;
        for (int i = 0; i < 20000; i++) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            keys.push_back(x);
        }
        for (uint64_t key : keys)
            ASSERT_EQ(tt_slot(key), key % count) << "key " << key << " entries " << count;
    }
    tt_free();
    tt_megabytes = saved;
    tt_allocate();
    tt_clear();
}

}  // namespace
