#pragma once
// The asset table: the page build's files, Brotli-compressed, by key ("/assets/x.js"). Keys are
// compared exactly (case-sensitively) and found in constant time by hash and displace over the
// fixed key set (see key_hash.h). The table points into static storage (generated source) or
// storage that the caller keeps alive.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexal::assets {

struct AssetEntry {
    std::string_view key;       // UTF-8, leading "/"
    const unsigned char* data;  // Brotli stream
    std::size_t size;
};

class AssetTable {
public:
    AssetTable(const AssetEntry* entries, std::size_t count, const std::uint32_t* bucketSeeds,
               std::size_t bucketCount, const std::int32_t* slotTable, std::size_t slotCount);

    // The decompressed bytes of `key`; nullopt when there is no such key or its bytes do not
    // decompress.
    std::optional<QByteArray> lookup(const QString& key) const;

    // The entry of a UTF-8 key, or nullptr.
    const AssetEntry* find(std::string_view utf8Key) const;

    std::size_t size() const { return count_; }
    const AssetEntry& entry(std::size_t i) const { return entries_[i]; }
    QStringList keys() const;  // in table order

private:
    const AssetEntry* entries_;
    std::size_t count_;
    const std::uint32_t* bucketSeeds_;
    std::size_t bucketCount_;  // a power of two
    const std::int32_t* slots_;
    std::size_t slotCount_;  // a power of two
};

}  // namespace vexal::assets
