/*
 * Checks the generated fixture table against the files on disk, and small in-memory tables for
 * cases the fixture lacks. A walk of the fixture directory builds the expected keys and bytes,
 * which are compared with the lookups and the script hashes. The in-memory tests cover corrupt
 * streams, a set of 600 keys and an empty table.
 */
#include "assets/brotli_codec.h"
#include "assets/tests/test_tables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace vexal::assets;
using vexal::assets::testing::brotliEncode;
using vexal::assets::testing::MemoryTable;

namespace {

// Keys take the table's form, a leading "/" and the path relative to the root. QMap iterates in
// key order, which fixes the order of the expected script hashes.
QMap<QString, QByteArray> fixtureFiles() {
    QMap<QString, QByteArray> files;
    const QDir root(VEXAL_FIXTURE_DIR);
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files.insert('/' + root.relativeFilePath(f.fileName()), f.readAll());
    }
    return files;
}

}  // namespace

TEST(AssetTable, GeneratedTableHoldsEveryFileByteForByte) {
    const auto files = fixtureFiles();
    const AssetTable& table = fixtureAssets();
    // Equal counts plus a hit for every file below also rule out extra entries.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(files.size()));
    for (auto it = files.begin(); it != files.end(); ++it) {
        const auto bytes = table.lookup(it.key());
        ASSERT_TRUE(bytes) << it.key().toStdString();
        EXPECT_EQ(*bytes, it.value()) << it.key().toStdString();
        // Stored compressed: the entry's bytes are a Brotli stream, not the file.
        const AssetEntry* e = table.find(it.key().toUtf8().toStdString());
        ASSERT_NE(e, nullptr);
        EXPECT_NE(QByteArray(reinterpret_cast<const char*>(e->data), qsizetype(e->size)),
                  it.value());
    }
    EXPECT_TRUE(table.lookup(QString::fromUtf8("/assets/ñandú.txt")));
}

TEST(AssetTable, KeysAreExactAndCaseSensitive) {
    const AssetTable& table = fixtureAssets();
    // Near misses. Normalising is left to toKey, so even "//index.html", which toKey would reduce
    // to an existing key, must miss here.
    for (const char* key : {"/Index.html", "index.html", "/index.htm", "/index.html ", "/assets",
                            "/assets/", "", "/", "//index.html", "/keno/../index.html"}) {
        EXPECT_FALSE(table.lookup(QString::fromUtf8(key))) << key;
    }
}

TEST(AssetTable, ScriptHashesCoverEveryScriptFile) {
    QStringList expected;
    const auto files = fixtureFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.key().endsWith(".js")) continue;
        // The hash covers the uncompressed file and is written in the quoted form of a
        // Content-Security-Policy source.
        expected << "'sha256-" +
                        QString::fromLatin1(
                            QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256)
                                .toBase64()) +
                        "'";
    }
    // Stops an empty fixture directory from passing as two equal empty lists.
    ASSERT_EQ(expected.size(), 2);
    EXPECT_EQ(fixtureScriptHashes(), expected);
}

TEST(AssetTable, BytesThatDoNotDecompressCountAsAbsent) {
    const QByteArray good = brotliEncode("<!DOCTYPE html><p>ok</p>");
    const QByteArray page = QByteArray(4000, 'x') + "tail";
    const QByteArray stream = brotliEncode(page);
    MemoryTable t;
    t.raw("/garbage", QByteArray("\xff\xff\xff\xff not brotli at all", 26))
        .raw("/truncated", stream.left(stream.size() / 2))
        .raw("/trailing", good + "extra")
        .raw("/empty", QByteArray())
        .raw("/good", good)
        .raw("/large", stream);
    const AssetTable& table = t.table();
    for (const char* key : {"/garbage", "/truncated", "/trailing", "/empty"}) {
        EXPECT_FALSE(table.lookup(key)) << key;
    }
    EXPECT_EQ(table.lookup("/good"), QByteArray("<!DOCTYPE html><p>ok</p>"));
    EXPECT_EQ(table.lookup("/large"), page);  // output grows well past the compressed size
}

TEST(AssetTable, EveryKeyOfALargeSetIsFoundInItsSlot) {
    MemoryTable t;
    std::vector<std::string> keys;
    for (int i = 0; i < 600; ++i)
        keys.push_back("/assets/file-" + std::to_string(i * 7919) + ".js");
    // Each value is its own key, so a lookup that lands on another key's entry shows up as wrong
    // bytes.
    for (const auto& k : keys) t.raw(k, brotliEncode(QByteArray::fromStdString(k)));
    const AssetTable& table = t.table();
    for (const auto& k : keys) {
        EXPECT_EQ(table.lookup(QString::fromStdString(k)), QByteArray::fromStdString(k)) << k;
        // An unknown key still hashes to some slot, so the key comparison has to reject it.
        EXPECT_FALSE(table.lookup(QString::fromStdString(k + "x")));
    }
    EXPECT_FALSE(layoutSlots({"/a", "/b", "/a"}).has_value());
    // An empty set must still be searchable; layoutSlots gives it one bucket and one empty slot.
    MemoryTable empty;
    EXPECT_FALSE(empty.table().lookup("/index.html"));
}
