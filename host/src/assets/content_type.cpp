/*
 * Names a media type for a file from its bytes or from the text of its path. Sniffing tries fixed
 * prefixes first, then headers that need a second field, then ISO media brands, then HTML
 * openings, and the first match wins. The chooser puts a lower-case ".svg" ending ahead of the
 * bytes and turns to the path's extension when the bytes announce nothing. No state is kept
 * between calls; the tables are constant.
 */
#include "assets/content_type.h"

#include <array>
#include <string_view>

namespace vexal::assets {

namespace {

// The length test comes first, so a signature that would run past the end is a mismatch and no
// byte outside the view is read. The comparison goes by length and does not stop at a zero byte,
// which the signatures with embedded zeros rely on.
bool at(QByteArrayView b, qsizetype offset, std::string_view sig) {
    if (b.size() < offset + static_cast<qsizetype>(sig.size())) return false;
    return std::string_view(b.data() + offset, sig.size()) == sig;
}

bool startsWith(QByteArrayView b, std::string_view sig) { return at(b, 0, sig); }

using namespace std::string_view_literals;

// HTML openings, matched in any letter case after leading white space and followed by a space
// or ">" (so "<a" does not match "<abbr" or an arbitrary "<a..." text).
constexpr std::array kHtmlOpenings = {
    "<!DOCTYPE HTML"sv,
    "<HTML"sv,
    "<HEAD"sv,
    "<SCRIPT"sv,
    "<IFRAME"sv,
    "<H1"sv,
    "<DIV"sv,
    "<FONT"sv,
    "<TABLE"sv,
    "<A"sv,
    "<STYLE"sv,
    "<TITLE"sv,
    "<B"sv,
    "<BODY"sv,
    "<BR"sv,
    "<P"sv,
};

// Input letters are raised to upper case before comparing, so the entries of kHtmlOpenings must
// stay upper case. For "<abbr>" the entry "<A" matches, but the next byte is "b", so the loop
// moves on and finds nothing.
bool looksLikeHtml(QByteArrayView b) {
    qsizetype i = 0;
    while (i < b.size() &&
           (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r' || b[i] == '\f'))
        ++i;
    // i is at most b.size(), so input of white space alone gives an empty view and ends as false.
    const QByteArrayView rest = b.sliced(i);
    if (startsWith(rest, "<!--")) return true;
    for (std::string_view opening : kHtmlOpenings) {
        const auto n = static_cast<qsizetype>(opening.size());
        // The byte behind the opening is read below, so the input must be longer than the opening:
        // "<html" with nothing after it is no match.
        if (rest.size() <= n) continue;
        bool match = true;
        for (qsizetype k = 0; k < n && match; ++k) {
            char c = rest[k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            match = c == opening[static_cast<std::size_t>(k)];
        }
        if (match && (rest[n] == ' ' || rest[n] == '>')) return true;
    }
    return false;
}

// ISO base media files ("....ftyp<brand>"): images, audio and video by major brand.
std::optional<QString> isoMediaType(QByteArrayView b) {
    // The brand fills bytes 8 to 11, so 12 bytes must exist before its view is built. A brand not
    // listed below, such as "isom", counts as MP4 video.
    if (!at(b, 4, "ftyp") || b.size() < 12) return std::nullopt;
    const std::string_view brand(b.data() + 8, 4);
    if (brand == "avif" || brand == "avis") return QStringLiteral("image/avif");
    if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1")
        return QStringLiteral("image/heif");
    if (brand == "M4A " || brand == "M4B ") return QStringLiteral("audio/mp4");
    if (brand == "qt  ") return QStringLiteral("video/quicktime");
    if (brand.substr(0, 3) == "3gp") return QStringLiteral("video/3gpp");
    return QStringLiteral("video/mp4");
}

// Signatures at the start of the bytes, tried in order.
struct Magic {
    // Carries its own length because several signatures hold zero bytes, which the sv suffix in
    // the table keeps. The literals for wasm and xz are split in two because a hex escape would
    // otherwise swallow the "a" or "7" that follows it.
    std::string_view bytes;
    const char* type;
};
constexpr Magic kMagic[] = {
    // images
    {"\x89PNG\r\n\x1a\n"sv, "image/png"},
    {"\xFF\xD8\xFF"sv, "image/jpeg"},
    {"GIF87a"sv, "image/gif"},
    {"GIF89a"sv, "image/gif"},
    {"\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    {"II*\x00"sv, "image/tiff"},
    {"MM\x00*"sv, "image/tiff"},
    {"8BPS"sv, "image/vnd.adobe.photoshop"},
    {"\xFF\x0A"sv, "image/jxl"},
    // fonts
    {"wOFF"sv, "application/font-woff"},
    {"wOF2"sv, "application/font-woff"},
    {"\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
    {"true\x00"sv, "application/font-sfnt"},
    {"OTTO\x00"sv, "application/font-sfnt"},
    {"ttcf\x00"sv, "application/font-sfnt"},
    // documents
    {"%PDF-"sv, "application/pdf"},
    {"%!PS-Adobe-"sv, "application/postscript"},
    {"{\\rtf"sv, "application/rtf"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    {"SQLite format 3\x00"sv, "application/vnd.sqlite3"},
    {"\x00"
     "asm"sv,
     "application/wasm"},
    // archives
    {"PK\x03\x04"sv, "application/zip"},
    {"PK\x05\x06"sv, "application/zip"},
    {"\x1F\x8B\x08"sv, "application/gzip"},
    {"\xFD"
     "7zXZ\x00"sv,
     "application/x-xz"},
    {"7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    {"Rar!\x1A\x07"sv, "application/vnd.rar"},
    {"\x28\xB5\x2F\xFD"sv, "application/zstd"},
    // audio
    {"ID3\x02"sv, "audio/mpeg"},
    {"ID3\x03"sv, "audio/mpeg"},
    {"ID3\x04"sv, "audio/mpeg"},
    {"\xFF\xFB"sv, "audio/mpeg"},
    {"\xFF\xF3"sv, "audio/mpeg"},
    {"\xFF\xF2"sv, "audio/mpeg"},
    {"\xFF\xF1"sv, "audio/aac"},
    {"\xFF\xF9"sv, "audio/aac"},
    {"OggS\x00"sv, "audio/ogg"},
    {"fLaC"sv, "audio/flac"},
    {"MThd\x00\x00\x00\x06"sv, "audio/midi"},
    {"#!AMR"sv, "audio/amr"},
    // video
    {"\x1A\x45\xDF\xA3"sv, "video/webm"},
    {"FLV\x01"sv, "video/x-flv"},
    {"\x00\x00\x01\xBA"sv, "video/mpeg"},
    {"\x00\x00\x01\xB3"sv, "video/mpeg"},
    // markup
    {"<?xml"sv, "text/xml"},
};

// Formats told apart by a field after the opening bytes: RIFF and FORM containers, bzip2's
// block size, tar's "ustar" at offset 257, BMP's reserved header fields.
std::optional<QString> checkedHeaderType(QByteArrayView b) {
    if (startsWith(b, "RIFF") && b.size() >= 12) {
        if (at(b, 8, "WEBP")) return QStringLiteral("image/webp");
        if (at(b, 8, "WAVE")) return QStringLiteral("audio/wav");
        if (at(b, 8, "AVI ")) return QStringLiteral("video/x-msvideo");
    }
    if (startsWith(b, "FORM") && (at(b, 8, "AIFF") || at(b, 8, "AIFC")))
        return QStringLiteral("audio/aiff");
    if (startsWith(b, "BZh") && b.size() > 3 && b[3] >= '1' && b[3] <= '9')
        return QStringLiteral("application/x-bzip2");
    // Needs at least 262 bytes, 257 plus the five of "ustar"; at() turns shorter input away.
    if (at(b, 257, "ustar")) return QStringLiteral("application/x-tar");
    // The two letters alone would also match plain text: "BM is not a bitmap" has "n" at byte 6
    // and is turned down.
    if (startsWith(b, "BM") && b.size() >= 14 && b[6] == 0 && b[7] == 0 && b[8] == 0 && b[9] == 0)
        return QStringLiteral("image/bmp");  // reserved header fields are zero
    return std::nullopt;
}

}  // namespace

std::optional<QString> sniffContentType(QByteArrayView b) {
    for (const Magic& m : kMagic) {
        if (startsWith(b, m.bytes)) return QString::fromLatin1(m.type);
    }
    if (auto checked = checkedHeaderType(b)) return checked;
    if (auto iso = isoMediaType(b)) return iso;
    if (looksLikeHtml(b)) return QStringLiteral("text/html");
    return std::nullopt;
}

QString contentTypeByExtension(const QString& path) {
    // The last dot of the whole path counts, directories included: "dir.d/file" gives "d/file",
    // which is in no row, and so text/html.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QStringLiteral("text/html");
    const QString ext = path.mid(dot + 1);
    static const struct {
        const char* ext;
        const char* type;
    } kTable[] = {
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"html", "text/html"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"svg", "image/svg+xml"},
        {"ico", "image/vnd.microsoft.icon"},
        {"csv", "text/csv"},
        {"mp4", "video/mp4"},
        {"rtf", "application/rtf"},
        {"txt", "text/plain"},
        {"bin", "application/octet-stream"},
    };
    for (const auto& row : kTable) {
        if (ext == QLatin1String(row.ext)) return QString::fromLatin1(row.type);
    }
    return QStringLiteral("text/html");
}

QString chooseContentType(const QString& path, QByteArrayView bytes) {
    // An SVG file that opens with "<?xml" would be sniffed as text/xml, so the ending decides
    // first. The test is case-sensitive: "logo.SVG" goes on to its bytes.
    if (path.endsWith(QLatin1String(".svg"))) return contentTypeByExtension(path);
    // The bytes outrank the extension because the path is the requested one: "main.js" answered
    // with an HTML page must be typed text/html.
    if (auto sniffed = sniffContentType(bytes); sniffed && *sniffed != QLatin1String("text/plain"))
        return *sniffed;
    return contentTypeByExtension(path);
}

}  // namespace vexal::assets
