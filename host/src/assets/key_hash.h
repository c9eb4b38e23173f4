#pragma once
// The hash that places the fixed key set of an asset table (hash and displace): a first hash
// picks a key's bucket, the bucket's seed (found by the generator) picks its slot, and every
// key has a slot of its own. A lookup is two hashes and one comparison.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vexal::assets {

// FNV-1a over the key's bytes, seeded, with a final avalanche so the low bits are usable.
constexpr std::uint32_t keyHash(std::string_view key, std::uint32_t seed) {
    std::uint32_t h = 2166136261u ^ (seed * 0x9E3779B1u);
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Bucket and slot counts are powers of two; seed 0 is reserved for choosing the bucket.
constexpr std::size_t keyBucket(std::string_view key, std::size_t bucketCount) {
    return keyHash(key, 0) & (bucketCount - 1);
}
constexpr std::size_t keySlot(std::string_view key, std::uint32_t bucketSeed,
                              std::size_t slotCount) {
    return keyHash(key, bucketSeed) & (slotCount - 1);
}

struct SlotLayout {
    std::vector<std::uint32_t> bucketSeeds;  // one per bucket
    std::vector<std::int32_t> slotTable;     // entry index per slot, -1 for an empty slot
};

// Places `keys` (distinct); a key's position in the vector is the entry index stored in its
// slot. nullopt for duplicate keys.
std::optional<SlotLayout> layoutSlots(const std::vector<std::string_view>& keys);

}  // namespace vexal::assets
