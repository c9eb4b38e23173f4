/*
 * Builds the slot layout for a fixed key set. Keys are grouped into buckets by the seed-0 hash,
 * then seeds are tried from 1 upward for a bucket until its keys land in free, separate slots. The
 * seed is kept per bucket and the entry index per slot. The same keys in the same order give the
 * same layout.
 */
#include "assets/key_hash.h"

#include <algorithm>
#include <set>

namespace vexal::assets {

namespace {

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

std::optional<SlotLayout> layoutSlots(const std::vector<std::string_view>& keys) {
    // Equal keys share a slot under every seed, so the search below would never end for them.
    if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size())
        return std::nullopt;

    // keyBucket and keySlot mask with count - 1, which needs powers of two: 600 keys give 512
    // buckets and 2048 slots, no keys give one of each.
    const std::size_t bucketCount = powerOfTwoAtLeast(std::max<std::size_t>(1, keys.size() / 2));
    const std::size_t slotCount = powerOfTwoAtLeast(std::max<std::size_t>(1, keys.size() * 2));
    std::vector<std::vector<std::size_t>> buckets(bucketCount);
    for (std::size_t i = 0; i < keys.size(); ++i)
        buckets[keyBucket(keys[i], bucketCount)].push_back(i);

    // Fullest buckets first, while the slots are still mostly free.
    std::vector<std::size_t> order(bucketCount);
    for (std::size_t b = 0; b < bucketCount; ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    SlotLayout layout{std::vector<std::uint32_t>(bucketCount, 1),
                      std::vector<std::int32_t>(slotCount, -1)};
    for (std::size_t b : order) {
        if (buckets[b].empty()) continue;
        // With at most half of the slots taken a seed turns up quickly; the search always
        // ends because distinct keys eventually hash apart.
        for (std::uint32_t seed = 1;; ++seed) {
            // Slots are only noted until the whole bucket fits, so a failed seed leaves nothing to
            // undo in the table.
            std::vector<std::size_t> picked;
            bool ok = true;
            for (std::size_t i : buckets[b]) {
                const std::size_t s = keySlot(keys[i], seed, slotCount);
                if (layout.slotTable[s] != -1 ||
                    std::find(picked.begin(), picked.end(), s) != picked.end()) {
                    ok = false;
                    break;
                }
                picked.push_back(s);
            }
            if (!ok) continue;
            for (std::size_t k = 0; k < picked.size(); ++k)
                layout.slotTable[picked[k]] = static_cast<std::int32_t>(buckets[b][k]);
            layout.bucketSeeds[b] = seed;
            break;
        }
    }
    return layout;
}

}  // namespace vexal::assets
