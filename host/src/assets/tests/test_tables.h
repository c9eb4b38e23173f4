/*
 * Gives tests two sources of an AssetTable: references to compiled-in data, and MemoryTable, which
 * collects keys and bytes and places them with the same layoutSlots() the generator uses. Calls to
 * file() and raw() only gather data. The table is built by the first table() call after a change
 * and kept until the next change.
 */
#pragma once
// Tables for the tests: the generated fixture table, and small tables built in memory (which
// may hold bytes that are not Brotli at all).
#include "assets/asset_table.h"
#include "assets/key_hash.h"

#include <QByteArray>
#include <QStringList>

#include <brotli/encode.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexal::assets {
const AssetTable& fixtureAssets();
const QStringList& fixtureScriptHashes();
}  // namespace vexal::assets

namespace vexal::assets::testing {

// The size variable goes in as the buffer's capacity and comes back as the compressed length,
// which the truncation then applies to the uninitialized buffer.
inline QByteArray brotliEncode(const QByteArray& raw) {
    std::size_t size = BrotliEncoderMaxCompressedSize(static_cast<std::size_t>(raw.size())) + 16;
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          static_cast<std::size_t>(raw.size()),
                          reinterpret_cast<const std::uint8_t*>(raw.constData()), &size,
                          reinterpret_cast<std::uint8_t*>(out.data()));
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

class MemoryTable {
public:
    // Stores `stored` as the entry's compressed bytes, as given.
    MemoryTable& raw(const std::string& key, const QByteArray& stored) {
        keys_.push_back(std::make_unique<std::string>(key));
        data_.push_back(stored);
        // Adding an entry drops the built table, so a reference from an earlier table() call is no
        // longer valid.
        table_.reset();
        return *this;
    }
    MemoryTable& file(const std::string& key, const QByteArray& content) {
        return raw(key, brotliEncode(content));
    }
    const AssetTable& table() {
        if (!table_) {
            std::vector<std::string_view> views;
            entries_.clear();
            for (std::size_t i = 0; i < keys_.size(); ++i) {
                views.emplace_back(*keys_[i]);
                entries_.push_back({*keys_[i],
                                    reinterpret_cast<const unsigned char*>(data_[i].constData()),
                                    static_cast<std::size_t>(data_[i].size())});
            }
            // layoutSlots() gives no layout for duplicate keys, so a key may be added only once.
            layout_ = *layoutSlots(views);
            table_.emplace(entries_.data(), entries_.size(), layout_.bucketSeeds.data(),
                           layout_.bucketSeeds.size(), layout_.slotTable.data(),
                           layout_.slotTable.size());
        }
        return *table_;
    }

private:
    // Each key has its own heap string, so views into it hold when the vector grows, even for
    // short texts stored inside the string object.
    std::vector<std::unique_ptr<std::string>> keys_;
    std::vector<QByteArray> data_;
    std::vector<AssetEntry> entries_;
    SlotLayout layout_;
    std::optional<AssetTable> table_;
};

}  // namespace vexal::assets::testing
