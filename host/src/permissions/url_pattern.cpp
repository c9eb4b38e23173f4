/*
 * Decides whether an address falls under a pattern by parsing both with the same routine and
 * comparing the results part by part. parseUrl cuts the text into scheme, authority and path, and
 * hands the authority to parseHostAndPort, which checks it and fills in host and port. The Kind
 * argument lets a pattern's host name contain "*" and makes a pattern with search, hash or other
 * special syntax fail. Text that fails to parse gives nullopt, which ends as no match.
 */
#include "permissions/url_pattern.h"

#include "permissions/label_glob.h"

#include <QList>
#include <QString>

#include <optional>

namespace vexal::permissions {
namespace {

struct UrlParts {
    QString scheme;           // lower case
    QString host;             // lower case; "[...]" for an IPv6 literal
    std::optional<int> port;  // none when absent or the scheme's default
    QString path;             // "/" when absent
};

enum class Kind { Address, Pattern };

// With no default known for a scheme, a port written in the text is always kept.
std::optional<int> defaultPort(const QString& scheme) {
    if (scheme == u"http" || scheme == u"ws") return 80;
    if (scheme == u"https" || scheme == u"wss") return 443;
    if (scheme == u"ftp") return 21;
    return std::nullopt;
}

// Plain ASCII ranges instead of QChar's own letter tests, which would also accept letters of other
// scripts.
bool isAsciiAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isSchemeChar(QChar c) {
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.';
}

// A host name made of non-empty dot-separated labels of ASCII letters, digits, "-" and "_"
// (and "*" in a pattern).
bool isValidHostName(QStringView host, Kind kind) {
    if (host.isEmpty()) return false;
    // split keeps empty pieces, so "a..b", ".a" and "a." each produce an empty label and are
    // refused.
    for (QStringView label : host.split(u'.')) {
        if (label.isEmpty()) return false;
        for (QChar c : label) {
            const bool plain = isAsciiAlpha(c) || isAsciiDigit(c) || c == u'-' || c == u'_';
            if (!plain && !(kind == Kind::Pattern && c == u'*')) return false;
        }
    }
    return true;
}

bool isValidIpv6Literal(QStringView host) {
    // At least one character must stand between the brackets; the size test also runs before
    // front() and back(), which need a non-empty view.
    if (host.size() < 3 || host.front() != u'[' || host.back() != u']') return false;
    for (QChar c : host.mid(1, host.size() - 2)) {
        const bool hex = isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex && c != u':' && c != u'.') return false;
    }
    return true;
}

// Splits "host[:port]" and checks both parts.
bool parseHostAndPort(QStringView authority, Kind kind, UrlParts& parts) {
    QStringView host = authority;
    QStringView portText;
    bool hasPort = false;
    // A bracketed host is cut at "]" first, because its own colons would look like the port
    // separator: "[::1]:8080" gives host "[::1]" and port text "8080".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0) return false;
        host = authority.first(close + 1);
        QStringView rest = authority.sliced(close + 1);
        if (!rest.isEmpty()) {
            if (rest.front() != u':') return false;
            hasPort = true;
            portText = rest.sliced(1);
        }
        if (!isValidIpv6Literal(host)) return false;
    } else {
        // The first colon splits, so in "a:b:1" the port text is "b:1" and the digit check refuses
        // it.
        const qsizetype colon = authority.indexOf(u':');
        if (colon >= 0) {
            host = authority.first(colon);
            hasPort = true;
            portText = authority.sliced(colon + 1);
        }
        if (!isValidHostName(host, kind)) return false;
    }
    parts.host = host.toString().toLower();

    // A colon with nothing after it counts as no port.
    if (hasPort && !portText.isEmpty()) {
        // Five digits always fit an int, so toInt cannot overflow; 99999 gets through here and is
        // refused by the range check.
        if (portText.size() > 5) return false;
        for (QChar c : portText) {
            if (!isAsciiDigit(c)) return false;
        }
        const int port = portText.toInt();
        if (port > 65535) return false;
        // Needs parts.scheme already set. With "https", 443 is dropped and equals an absent port;
        // with "http", 443 is kept.
        if (port != defaultPort(parts.scheme)) parts.port = port;
    }
    return true;
}

// Reads "<scheme>://<authority><path>[?search][#hash]". For a pattern, only "*" may be
// special and search and hash are not allowed.
std::optional<UrlParts> parseUrl(QStringView text, Kind kind) {
    if (text.contains(u'\\')) return std::nullopt;

    const qsizetype schemeEnd = text.indexOf(u"://");
    // Covers both a missing "://" (-1) and an empty scheme (0), and so guarantees that front() has
    // a character to read.
    if (schemeEnd <= 0 || !isAsciiAlpha(text.front())) return std::nullopt;
    UrlParts parts;
    for (QChar c : text.first(schemeEnd)) {
        if (!isSchemeChar(c)) return std::nullopt;
    }
    parts.scheme = text.first(schemeEnd).toString().toLower();

    QStringView rest = text.sliced(schemeEnd + 3);
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?' &&
           rest[authorityEnd] != u'#')
        ++authorityEnd;
    const QStringView authority = rest.first(authorityEnd);
    // Only the authority is tested, so an "@" in the path is allowed.
    if (authority.contains(u'@'))  // user-info
        return std::nullopt;
    if (!parseHostAndPort(authority, kind, parts)) return std::nullopt;

    rest = rest.sliced(authorityEnd);
    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest[pathEnd] != u'?' && rest[pathEnd] != u'#') ++pathEnd;
    if (kind == Kind::Pattern) {
        // Stopping before the end means a "?" or "#" was found, which a pattern may not have.
        if (pathEnd != rest.size()) return std::nullopt;
        for (QChar c : rest) {
            if (c == u':' || c == u'(' || c == u')' || c == u'{' || c == u'}' || c == u'+')
                return std::nullopt;
        }
    }
    parts.path = pathEnd == 0 ? QStringLiteral("/") : rest.first(pathEnd).toString();
    return parts;
}

}  // namespace

bool urlPatternMatches(QStringView pattern, QStringView url) {
    const std::optional<UrlParts> want = parseUrl(pattern, Kind::Pattern);
    const std::optional<UrlParts> got = parseUrl(url, Kind::Address);
    if (!want || !got) return false;
    return want->scheme == got->scheme && globMatch(want->host, got->host) &&
           want->port == got->port && globMatch(want->path, got->path);
}

}  // namespace vexal::permissions
