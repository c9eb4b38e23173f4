#pragma once
// What a redirect does to a request, as browsers do it, so that it carries no secret further
// than the origin it was meant for: never from https down to http; no "Authorization" (and no
// page-given cookie) to another origin; a body is resent only to the same origin; 301 and 302
// turn a POST into a GET, 303 turns anything but GET and HEAD into a GET, both without the
// body and its headers. Whether the target lies in the scope is the client's separate check.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace vexal::plugins {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One hop of a request: what is sent to `url`.
struct Hop {
    QUrl url;
    QByteArray method;
    HeaderList headers;
    std::optional<QByteArray> body;
};

struct RedirectDecision {
    std::optional<Hop> next;  // set when the redirect is followed
    QString error;            // otherwise the failure, in the client's "error sending request" form
};

// The statuses that redirect when the answer names a target (Location).
bool isRedirectStatus(int status);

// Same scheme, host and port (default ports filled in).
bool sameOrigin(const QUrl& a, const QUrl& b);

// Where a Location header's value points, resolved against the address that answered it.
QUrl redirectTarget(const QUrl& answered, const QByteArray& location);

// The next hop to `target` after `current` was answered `status`. `redirectsSoFar` counts the
// redirects already followed; more than kMaxRedirects fail.
inline constexpr int kMaxRedirects = 20;
RedirectDecision followRedirect(const Hop& current, int status, const QUrl& target,
                                int redirectsSoFar);

}  // namespace vexal::plugins
