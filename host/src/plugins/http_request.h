#pragma once
// The request a page asks the HTTP client to perform, read from the `clientConfig` argument of
// "fetch": {method, url, headers: [[name, value], ...], data: string | null}.
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace vexal::plugins {

struct OutgoingRequest {
    QByteArray method;                             // as given, e.g. "GET"
    QString url;                                   // as given (the scope check's subject)
    QUrl parsedUrl;                                // what is requested
    QList<QPair<QByteArray, QByteArray>> headers;  // in order, names as given
    std::optional<QByteArray> body;                // UTF-8 of `data`; none when null or absent
};

struct ParsedHttpRequest {
    std::optional<OutgoingRequest> request;  // set when valid
    QString error;                           // set when not
};

// Validates and converts a page's request. Refused: a method that is not an HTTP token, or one
// that no page may send (CONNECT, TRACE, TRACK); an address that is not an absolute http or
// https URL with a host; header names that are not tokens; header values with CR, LF or NUL
// (they would split the request) or with characters outside Latin-1 (header values are bytes);
// `data` that is neither a string nor null. Headers that only the client itself may set
// (isForbiddenRequestHeader) are left out without failing the request, as a browser's fetch()
// does.
ParsedHttpRequest parseHttpRequest(const QJsonObject& clientConfig);

// CONNECT, TRACE and TRACK, in any letter case.
bool isForbiddenMethod(QByteArrayView method);

// The request headers a page may not set, compared without regard to letter case: the
// connection's own (Host, Content-Length, Transfer-Encoding, Connection, Keep-Alive, TE,
// Trailer, Upgrade, Expect, Via, Date, Accept-Charset, Accept-Encoding), the cookies, which
// come from the client's cookie jar (Cookie, Cookie2, Set-Cookie), the browser's own (Origin,
// Referer, DNT, Access-Control-Request-Headers/-Method, every Proxy-* and Sec-* name), and
// X-HTTP-Method, X-HTTP-Method-Override and X-Method-Override when their value names a
// forbidden method.
bool isForbiddenRequestHeader(QByteArrayView name, QByteArrayView value);

}  // namespace vexal::plugins
