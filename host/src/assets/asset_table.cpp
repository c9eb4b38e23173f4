/*
 * Finds an asset by hashing its key twice: the first hash picks a bucket, and that bucket's seed
 * steers the second hash to a slot holding an index into the entries. lookup() then decompresses
 * the entry on every call, without a cache.
 */
#include "assets/asset_table.h"

#include "assets/brotli_codec.h"
#include "assets/key_hash.h"

namespace vexal::assets {

AssetTable::AssetTable(const AssetEntry* entries, std::size_t count,
                       const std::uint32_t* bucketSeeds, std::size_t bucketCount,
                       const std::int32_t* slotTable, std::size_t slotCount)
    : entries_(entries),
      count_(count),
      bucketSeeds_(bucketSeeds),
      bucketCount_(bucketCount),
      slots_(slotTable),
      slotCount_(slotCount) {}

const AssetEntry* AssetTable::find(std::string_view utf8Key) const {
    // An empty table has no seed or slot to read.
    if (slotCount_ == 0 || bucketCount_ == 0) return nullptr;
    const std::uint32_t seed = bucketSeeds_[keyBucket(utf8Key, bucketCount_)];
    const std::int32_t index = slots_[keySlot(utf8Key, seed, slotCount_)];
    // A negative index stands for no entry.
    if (index < 0 || static_cast<std::size_t>(index) >= count_) return nullptr;
    const AssetEntry& e = entries_[index];
    // A key outside the table still lands on some slot, so only this comparison tells a hit from a
    // miss.
    return e.key == utf8Key ? &e : nullptr;
}

std::optional<QByteArray> AssetTable::lookup(const QString& key) const {
    const QByteArray utf8 = key.toUtf8();
    const AssetEntry* e =
        find(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!e) return std::nullopt;
    return brotliDecode(e->data, e->size);
}

QStringList AssetTable::keys() const {
    QStringList out;
    out.reserve(static_cast<qsizetype>(count_));
    for (std::size_t i = 0; i < count_; ++i)
        out << QString::fromUtf8(entries_[i].key.data(),
                                 static_cast<qsizetype>(entries_[i].key.size()));
    return out;
}

}  // namespace vexal::assets
