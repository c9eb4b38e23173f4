/*
 * Turns a page's JSON description of a request into a checked OutgoingRequest, or into an error
 * text. parseHttpRequest() goes through method, url, headers and data in that order and stops at
 * the first one that is wrong, so a refused request never comes back half filled. The character
 * checks run before the conversions to bytes, which rely on them to lose nothing. Headers on the
 * forbidden list are the exception to refusal: they are dropped silently and parsing goes on.
 */
#include "plugins/http_request.h"

#include <QJsonArray>

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

// RFC 9110 token characters.
bool isToken(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool alnum =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum && !QStringView(u"!#$%&'*+-.^_`|~").contains(c)) return false;
    }
    return true;
}

bool isHeaderValue(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The upper bound of 0xff is what lets parseHttpRequest() convert the value with
        // toLatin1() without replacing characters. An empty value passes.
        if (u == '\r' || u == '\n' || u == 0 || u > 0xff) return false;
    }
    return true;
}

ParsedHttpRequest refuse(QString error) { return {std::nullopt, std::move(error)}; }

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix) {
    // The size is compared first because first() may not be asked for more bytes than the view
    // has.
    return text.size() >= prefix.size() && equalsIgnoringCase(text.first(prefix.size()), prefix);
}

}  // namespace

bool isForbiddenMethod(QByteArrayView method) {
    for (const char* name : {"CONNECT", "TRACE", "TRACK"})
        if (equalsIgnoringCase(method, name)) return true;
    return false;
}

bool isForbiddenRequestHeader(QByteArrayView name, QByteArrayView value) {
    static constexpr const char* kNames[] = {
        "Accept-Charset",
        "Accept-Encoding",
        "Access-Control-Request-Headers",
        "Access-Control-Request-Method",
        "Connection",
        "Content-Length",
        "Cookie",
        "Cookie2",
        "Date",
        "DNT",
        "Expect",
        "Host",
        "Keep-Alive",
        "Origin",
        "Referer",
        "Set-Cookie",
        "TE",
        "Trailer",
        "Transfer-Encoding",
        "Upgrade",
        "Via",
    };
    for (const char* forbidden : kNames)
        if (equalsIgnoringCase(name, forbidden)) return true;
    if (startsWithIgnoringCase(name, "Proxy-") || startsWithIgnoringCase(name, "Sec-")) return true;
    // These names are forbidden only through their value: "GET, trace" splits into "GET" and "
    // trace", and the trimmed second item matches, so the header is dropped; "PATCH" alone passes.
    if (equalsIgnoringCase(name, "X-HTTP-Method") ||
        equalsIgnoringCase(name, "X-HTTP-Method-Override") ||
        equalsIgnoringCase(name, "X-Method-Override")) {
        // The value is a comma-separated list of methods; one forbidden method is enough.
        for (const QByteArray& item : value.toByteArray().split(','))
            if (isForbiddenMethod(item.trimmed())) return true;
    }
    return false;
}

ParsedHttpRequest parseHttpRequest(const QJsonObject& clientConfig) {
    OutgoingRequest out;

    const QJsonValue method = clientConfig.value("method"_L1);
    // Absent and null mean GET. Another non-string, such as 5, becomes an empty string here and
    // then fails isToken().
    const QString methodText =
        method.isUndefined() || method.isNull() ? u"GET"_s : method.toString();
    if (!isToken(methodText)) return refuse(u"invalid HTTP method"_s);
    out.method = methodText.toLatin1();
    if (isForbiddenMethod(out.method)) return refuse(u"forbidden HTTP method: "_s + methodText);

    const QJsonValue url = clientConfig.value("url"_L1);
    if (!url.isString()) return refuse(u"the request has no url"_s);
    out.url = url.toString();
    out.parsedUrl = QUrl(out.url);  // tolerant, like a browser: stray spaces are encoded
    const QString scheme = out.parsedUrl.scheme();
    if (!out.parsedUrl.isValid() || out.parsedUrl.isRelative() ||
        (scheme != u"http" && scheme != u"https") || out.parsedUrl.host().isEmpty())
        return refuse(u"invalid url: "_s + out.url);

    const QJsonValue headers = clientConfig.value("headers"_L1);
    // Absent or null headers pass and give an empty list, as toArray() returns an empty array for
    // them.
    if (!headers.isUndefined() && !headers.isNull() && !headers.isArray())
        return refuse(u"headers must be a list of [name, value] pairs"_s);
    for (const QJsonValue& pair : headers.toArray()) {
        const QJsonArray nameValue = pair.toArray();
        if (!pair.isArray() || nameValue.size() != 2 || !nameValue[0].isString() ||
            !nameValue[1].isString())
            return refuse(u"headers must be a list of [name, value] pairs"_s);
        const QString name = nameValue[0].toString();
        const QString value = nameValue[1].toString();
        if (!isToken(name)) return refuse(u"invalid header name"_s);
        if (!isHeaderValue(value)) return refuse(u"invalid value of header "_s + name);
        const QByteArray nameBytes = name.toLatin1();
        const QByteArray valueBytes = value.toLatin1();
        // Skipped only after the checks above, so a forbidden header with a malformed value still
        // refuses the whole request. Repeated names are kept as separate entries.
        if (isForbiddenRequestHeader(nameBytes, valueBytes)) continue;
        out.headers.append({nameBytes, valueBytes});
    }

    const QJsonValue data = clientConfig.value("data"_L1);
    // An empty string gives a body that is present with zero bytes, which differs from the absent
    // body that null leaves.
    if (data.isString())
        out.body = data.toString().toUtf8();
    else if (!data.isUndefined() && !data.isNull())
        return refuse(u"the request body must be a string or null"_s);

    return {std::move(out), {}};
}

}  // namespace vexal::plugins
