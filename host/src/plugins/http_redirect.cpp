/*
 * Works out, without touching the network, whether a redirect is followed and what the next
 * request looks like. The steps build on each other: isRedirectStatus() picks the statuses,
 * redirectTarget() turns the Location value into an address, and followRedirect() returns either a
 * complete next Hop or an error text. Nothing is remembered between calls, so the count of
 * redirects has to come in from the caller.
 */
#include "plugins/http_redirect.h"

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

bool nameIs(const QByteArray& name, const char* wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

int portOf(const QUrl& url) {
    if (url.port() != -1) return url.port();
    if (url.scheme() == u"https") return 443;
    if (url.scheme() == u"http") return 80;
    return -1;
}

RedirectDecision fail(const QString& why) {
    return {std::nullopt, u"error sending request: "_s + why};
}

}  // namespace

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

QUrl redirectTarget(const QUrl& answered, const QByteArray& location) {
    // Tolerant, like a browser: stray spaces and the like are encoded.
    return answered.resolved(QUrl(QString::fromUtf8(location.trimmed())));
}

RedirectDecision followRedirect(const Hop& current, int status, const QUrl& target,
                                int redirectsSoFar) {
    const QString shown = target.toString(QUrl::FullyEncoded);
    // The count excludes the redirect being decided: at 20 already followed, the 21st is refused.
    if (redirectsSoFar >= kMaxRedirects) return fail(u"too many redirects"_s);
    if (!target.isValid() || target.host().isEmpty() ||
        (target.scheme() != u"http" && target.scheme() != u"https"))
        return fail(u"invalid redirect target: "_s + shown);
    if (current.url.scheme() == u"https" && target.scheme() == u"http")
        return fail(u"redirect from https to plain http refused: "_s + shown);

    Hop next;
    next.url = target;
    next.method = current.method;
    next.body = current.body;
    next.headers = current.headers;

    // A PUT answered 301 keeps its method and body, but answered 303 it becomes a GET; 307 and 308
    // change nothing.
    const bool toGet = ((status == 301 || status == 302) && current.method == "POST") ||
                       (status == 303 && current.method != "GET" && current.method != "HEAD");
    if (toGet) {
        next.method = "GET";
        next.body.reset();
        next.headers.removeIf([](const auto& header) {
            return nameIs(header.first, "Content-Type") ||
                   nameIs(header.first, "Content-Encoding") ||
                   nameIs(header.first, "Content-Language") ||
                   nameIs(header.first, "Content-Location");
        });
    }

    // Must come after the change to GET: a POST answered 302 has lost its body by now and may go
    // to another origin, while one answered 307 still has it and fails.
    if (!sameOrigin(current.url, target)) {
        if (next.body && !next.body->isEmpty())
            return fail(u"redirect would resend the request body to another origin: "_s + shown);
        next.headers.removeIf([](const auto& header) {
            return nameIs(header.first, "Authorization") || nameIs(header.first, "Cookie") ||
                   nameIs(header.first, "Cookie2") || nameIs(header.first, "Proxy-Authorization");
        });
    }
    return {std::move(next), {}};
}

}  // namespace vexal::plugins
