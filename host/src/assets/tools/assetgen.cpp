// vexal-assetgen <input dir> <output.cpp> <prefix> [--bytes=string|array]
//
// Turns every file under <input dir> into an entry of an asset table compiled into the program:
// key "/<relative path>", bytes Brotli-compressed (verified by decoding them back), slots placed
// by hash and displace over the fixed key set (key_hash.h). Also lists the script hashes
// ("'sha256-<Base64>'") of the .js/.mjs files. The output defines, in namespace vexal::assets,
//   const AssetTable& <prefix>Assets();
//   const QStringList& <prefix>ScriptHashes();
// The bytes are written as string literals (fast to compile; the default) or, for compilers
// that limit the length of a literal (MSVC), as lists of numbers (--bytes=array).
#include "assets/brotli_codec.h"
#include "assets/key_hash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct File {
    QByteArray key;  // UTF-8
    QByteArray compressed;
    bool script = false;
    QByteArray sha256;
};

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "vexal-assetgen: %s\n", qPrintable(message));
    std::exit(1);
}

QByteArray compress(const QByteArray& raw) {
    std::size_t size = BrotliEncoderMaxCompressedSize(static_cast<std::size_t>(raw.size()));
    if (size == 0) size = static_cast<std::size_t>(raw.size()) + 1024;
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               static_cast<std::size_t>(raw.size()),
                               reinterpret_cast<const std::uint8_t*>(raw.constData()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        return {};
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// A C++ string literal for a UTF-8 key: printable ASCII as is, everything else escaped.
QByteArray literal(const QByteArray& s) {
    QByteArray out = "\"";
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u >= 0x20 && u < 0x7F && c != '?') {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", u);
            out += buf;
        }
    }
    return out + "\"";
}

// Bytes as adjacent string literals of about 120 source characters each. Escapes are always
// three octal digits, so a digit that follows one is never read as part of it.
QByteArray byteLiterals(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 2);
    qsizetype lineLength = 0;
    out += '"';
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            lineLength += 2;
        } else if (u >= 0x20 && u < 0x7F && c != '?') {
            out += c;
            lineLength += 1;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", u);
            out += buf;
            lineLength += 4;
        }
        if (lineLength >= 120) {
            out += "\"\n\"";
            lineLength = 0;
        }
    }
    out += '"';
    return out;
}

QByteArray byteList(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 4 + bytes.size() / 20);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += QByteArray::number(static_cast<unsigned char>(bytes[i]));
        out += (i % 24 == 23) ? ",\n" : ",";
    }
    return out;
}

struct Options {
    QDir root;
    QString outPath;
    QByteArray prefix;
    bool asArray = false;
};

// The command line; std::nullopt when it does not match the usage.
std::optional<Options> readArguments(int argc, char** argv) {
    const bool asArray = argc == 5 && qstrcmp(argv[4], "--bytes=array") == 0;
    if (argc != 4 && !(argc == 5 && (asArray || qstrcmp(argv[4], "--bytes=string") == 0)))
        return std::nullopt;
    return Options{QDir(QString::fromLocal8Bit(argv[1])), QString::fromLocal8Bit(argv[2]), argv[3],
                   asArray};
}

// One file's entry: its key, its compressed bytes (checked by decoding them back), its hash.
File readEntry(const QDir& root, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(path));
    const QByteArray raw = f.readAll();
    File file;
    file.key = ('/' + root.relativeFilePath(path)).toUtf8();
    file.compressed = compress(raw);
    if (file.compressed.isEmpty() && !raw.isEmpty())
        fail(QStringLiteral("cannot compress %1").arg(path));
    const auto back = vexal::assets::brotliDecode(
        reinterpret_cast<const unsigned char*>(file.compressed.constData()),
        static_cast<std::size_t>(file.compressed.size()));
    if (!back || *back != raw)
        fail(QStringLiteral("compressed bytes of %1 do not decode back").arg(path));
    file.script = file.key.endsWith(".js") || file.key.endsWith(".mjs");
    file.sha256 = QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toBase64();
    return file;
}

// Every file under `root`, hidden ones included, sorted by key.
std::vector<File> readFolder(const QDir& root) {
    std::vector<File> files;
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(readEntry(root, it.next()));
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.key < b.key; });
    return files;
}

vexal::assets::SlotLayout layOut(const std::vector<File>& files) {
    std::vector<std::string_view> keys;
    for (const File& f : files)
        keys.emplace_back(f.key.constData(), static_cast<std::size_t>(f.key.size()));
    auto layout = vexal::assets::layoutSlots(keys);
    if (!layout) fail(QStringLiteral("duplicate keys"));
    return std::move(*layout);
}

// kData<i> and kData<i>Size for each file.
QByteArray dataArrays(const std::vector<File>& files, bool asArray) {
    QByteArray src;
    for (std::size_t i = 0; i < files.size(); ++i) {
        src += "// " + literal(files[i].key) + "\n";
        const QByteArray name = "kData" + QByteArray::number(qulonglong(i));
        if (asArray) {
            src +=
                "const unsigned char " + name + "[] = {\n" + byteList(files[i].compressed) + "};\n";
        } else {  // the literal's terminating NUL is not part of the entry (sizes below)
            src += "const unsigned char " + name + "[] =\n" + byteLiterals(files[i].compressed) +
                   ";\n";
        }
        src += "constexpr std::size_t " + name +
               "Size = " + QByteArray::number(qulonglong(files[i].compressed.size())) + ";\n\n";
    }
    return src;
}

// kEntries: key, bytes and size of each file, in key order.
QByteArray entryTable(const std::vector<File>& files) {
    if (files.empty()) return "const AssetEntry* const kEntries = nullptr;\n";
    QByteArray src = "const AssetEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i));
        src += "    {std::string_view(" + literal(files[i].key) + ", " +
               QByteArray::number(files[i].key.size()) + "), kData" + n + ", kData" + n +
               "Size},\n";
    }
    return src + "};\n";
}

// kBucketSeeds and kSlots, sixteen numbers a line.
QByteArray slotTables(const vexal::assets::SlotLayout& layout) {
    QByteArray src = "\nconst std::uint32_t kBucketSeeds[] = {";
    for (std::size_t i = 0; i < layout.bucketSeeds.size(); ++i)
        src += (i % 16 == 0 ? "\n    " : " ") + QByteArray::number(layout.bucketSeeds[i]) + "u,";
    src += "\n};\n\nconst std::int32_t kSlots[] = {";
    for (std::size_t i = 0; i < layout.slotTable.size(); ++i)
        src += (i % 16 == 0 ? "\n    " : " ") + QByteArray::number(layout.slotTable[i]) + ",";
    return src + "\n};\n";
}

// <prefix>Assets() and <prefix>ScriptHashes().
QByteArray accessors(const QByteArray& prefix, const std::vector<File>& files,
                     const vexal::assets::SlotLayout& layout) {
    QByteArray src = "const AssetTable& " + prefix + "Assets() {\n";
    src += "    static const AssetTable table(kEntries, " +
           QByteArray::number(qulonglong(files.size())) + ", kBucketSeeds, " +
           QByteArray::number(qulonglong(layout.bucketSeeds.size())) + ", kSlots, " +
           QByteArray::number(qulonglong(layout.slotTable.size())) + ");\n    return table;\n}\n\n";
    src +=
        "const QStringList& " + prefix + "ScriptHashes() {\n    static const QStringList hashes{\n";
    for (const File& f : files) {
        if (f.script)
            src += "        QStringLiteral(\"'sha256-" + f.sha256 + "'\"),  // " + literal(f.key) +
                   "\n";
    }
    return src + "    };\n    return hashes;\n}\n";
}

QByteArray tableSource(const Options& options, const std::vector<File>& files,
                       const vexal::assets::SlotLayout& layout) {
    QByteArray src;
    src += "// Generated by vexal-assetgen from " + options.root.absolutePath().toUtf8() +
           ". Do not edit.\n";
    src +=
        "#include \"assets/asset_table.h\"\n\n#include <QStringList>\n\n#include "
        "<cstddef>\n#include <cstdint>\n\n";
    src += "namespace vexal::assets {\nnamespace {\n\n";
    src += dataArrays(files, options.asArray);
    src += entryTable(files);
    src += slotTables(layout);
    src += "\n}  // namespace\n\n";
    src += accessors(options.prefix, files, layout);
    src += "\n}  // namespace vexal::assets\n";
    return src;
}

void writeSource(const QString& outPath, const QByteArray& src) {
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(src) != src.size() || !out.commit())
        fail(QStringLiteral("cannot write %1").arg(outPath));
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = readArguments(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: vexal-assetgen <input dir> <output.cpp> <prefix> [--bytes=string|array]\n");
        return 2;
    }
    if (!options->root.exists())
        fail(QStringLiteral("no such folder: %1").arg(options->root.path()));
    const std::vector<File> files = readFolder(options->root);
    const vexal::assets::SlotLayout layout = layOut(files);
    writeSource(options->outPath, tableSource(*options, files, layout));
    return 0;
}
