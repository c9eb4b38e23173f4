/*
 * Tells the host's own pages from others by scheme, host and port, and resolves addresses against
 * the dev server when one is set, else the base.
 */
#include "shell/page_origin.h"

namespace vexal::shell {

bool sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid()) return false;
    // Addresses without a host match nothing, not even themselves.
    return a.scheme() == b.scheme() && !a.host().isEmpty() && a.host() == b.host() &&
           a.port() == b.port();
}

PageOrigin::PageOrigin(QUrl base, std::optional<QUrl> devServer)
    : base_(std::move(base)), devServer_(std::move(devServer)) {}

bool PageOrigin::isLocal(const QUrl& pageUrl) const {
    if (sameOrigin(pageUrl, base_)) return true;
    return devServer_ && sameOrigin(pageUrl, *devServer_);
}

QUrl PageOrigin::root() const { return devServer_ ? *devServer_ : base_; }

QUrl PageOrigin::resolve(const QString& address) const {
    return root().resolved(QUrl(address));
}

}  // namespace vexal::shell
