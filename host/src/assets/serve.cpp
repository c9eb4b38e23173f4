/*
 * Turns a request address into the bytes and type of a table entry. serve derives the path, tries
 * its candidates in order as normalised keys, and answers with the first whose lookup yields
 * bytes. The last candidate is the index page, so unmatched addresses end there. The content type
 * is chosen from the requested path and the bytes found.
 */
#include "assets/serve.h"

#include "assets/content_type.h"

#include <QRegularExpression>

namespace vexal::assets {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" with two hex digits becomes that byte; a "%" not followed by two hex digits stays as
// it is. The bytes are then read as UTF-8, invalid sequences as U+FFFD.
QString percentDecode(const QString& text) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The size test keeps both digits inside the input: in "a%4" it fails and the "%" is
        // copied.
        if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 &&
            hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return QString::fromUtf8(out);
}

}  // namespace

QString requestPath(const QString& url, const QString& origin) {
    QString address = url;
    // The cut happens before decoding, so an escaped "?" stays in the path: "a%3Fb?c" becomes
    // "a?b".
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (address[i] == QLatin1Char('?') || address[i] == QLatin1Char('#')) {
            address.truncate(i);
            break;
        }
    }

    QString base = origin;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString path;
    if (address.startsWith(base, Qt::CaseInsensitive)) {
        const QString rest = address.mid(base.size());
        if (rest.isEmpty() || rest.startsWith(QLatin1Char('/'))) path = rest;
    }

    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    path = percentDecode(path);
    if (path.isEmpty()) return QStringLiteral("index.html");
    // The empty test has already run, so "//" loses one slash above and one here, and p ends up
    // empty.
    if (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return path;
}

QStringList candidates(const QString& p) {
    return {p, p + QStringLiteral(".html"), p + QStringLiteral("/index.html"),
            QStringLiteral("index.html")};
}

QString toKey(const QString& candidate) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList kept;
    for (const QString& segment : candidate.split(separators)) {
        if (segment.isEmpty() || segment == QLatin1String(".")) continue;
        kept << segment;
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

ServeResult serve(const AssetTable& table, const QString& url, const QString& origin) {
    const QString p = requestPath(url, origin);
    for (const QString& candidate : candidates(p)) {
        const QString key = toKey(candidate);
        std::optional<QByteArray> bytes = table.lookup(key);
        if (!bytes) continue;  // absent, or bytes that do not decompress
        ServeResult r;
        // Must run before the body is moved out of bytes.
        r.contentType = chooseContentType(p, *bytes);
        r.body = std::move(*bytes);
        r.key = key;
        return r;
    }
    ServeResult missing;
    missing.status = 404;
    missing.contentType = QStringLiteral("text/html");
    return missing;
}

}  // namespace vexal::assets
