#pragma once
// The request a page asks the HTTP client to perform, read from the `clientConfig` argument of
// "fetch": {method, url, headers: [[name, value], ...], data: string | null}.
#include <QByteArray>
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

// Validates and converts a page's request. Refused: a method that is not an HTTP token; an
// address that is not an absolute http or https URL with a host; header names that are not
// tokens; header values with CR, LF or NUL (they would split the request) or with characters
// outside Latin-1 (header values are bytes); `data` that is neither a string nor null.
ParsedHttpRequest parseHttpRequest(const QJsonObject& clientConfig);

}  // namespace vexal::plugins
