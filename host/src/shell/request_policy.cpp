/*
 * Builds the list of allowed origins once, in the constructor, then answers a request by comparing
 * its scheme, host and port with that list.
 */
#include "shell/request_policy.h"

namespace vexal::shell {

namespace {

// The socket scheme of a page server's scheme, empty when it has none.
QString socketScheme(const QString& scheme) {
    if (scheme == QLatin1String("http")) return QStringLiteral("ws");
    if (scheme == QLatin1String("https")) return QStringLiteral("wss");
    return {};
}

}  // namespace

RequestPolicy::RequestPolicy(const config::PageOrigin& origin) {
    const QUrl base = config::PageOrigin::base();
    allowed_.push_back({base.scheme(), base.host(), base.port()});
    const QUrl root = origin.root();
    // When both origins are the same, the list keeps one entry and no socket scheme.
    if (config::sameOrigin(root, base)) return;
    allowed_.push_back({root.scheme(), root.host(), root.port()});
    // The development server's HMR socket.
    const QString socket = socketScheme(root.scheme());
    if (!socket.isEmpty()) allowed_.push_back({socket, root.host(), root.port()});
}

bool RequestPolicy::allows(const QUrl& url, RequestKind kind) const {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme();
    // Tested before the host, because a data: address has none and would be refused below.
    if (scheme == QLatin1String("data")) return kind == RequestKind::Subresource;
    if (!url.userInfo().isEmpty()) return false;
    const QString host = url.host();
    if (host.isEmpty()) return false;
    // port() is -1 where the address names none, so an implied port and a spelled-out one differ.
    const int port = url.port();
    for (const Origin& o : allowed_) {
        if (o.port == port && o.scheme == scheme && o.host == host) return true;
    }
    return false;
}

}  // namespace vexal::shell
