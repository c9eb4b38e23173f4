/*
 * Decides where pages load from and which pages count as the host's own. Loading uses the single
 * address from root(), while isLocal() accepts the embedded origin even when a development server
 * is set.
 */
#include "config/page_origin.h"

#include "config/app_config.h"

namespace vexal::config {

bool sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid()) return false;
    return a.scheme() == b.scheme() && !a.host().isEmpty() && a.host() == b.host() &&
           a.port() == b.port();
}

QString PageOrigin::scheme() { return QStringLiteral("vexal"); }
QString PageOrigin::origin() { return scheme() + QStringLiteral("://localhost"); }
QUrl PageOrigin::base() { return QUrl(origin() + QLatin1Char('/')); }

PageOrigin::PageOrigin(std::optional<QUrl> devServer) : devServer_(std::move(devServer)) {}

PageOrigin PageOrigin::of(const BuildConfig& build) {
    if (!build.useDevServer) return PageOrigin();
    return PageOrigin(QUrl(build.devUrl));
}

QUrl PageOrigin::root() const { return devServer_ ? *devServer_ : base(); }

bool PageOrigin::isLocal(const QUrl& pageUrl) const {
    if (sameOrigin(pageUrl, base())) return true;
    return devServer_ && sameOrigin(pageUrl, *devServer_);
}

// An address with its own scheme replaces root() entirely, so the result need not be local.
QUrl PageOrigin::resolve(const QString& address) const { return root().resolved(QUrl(address)); }

QUrl PageOrigin::pageUrl(const QString& path) const {
    // An empty path becomes "/", and "index.html" becomes "/index.html" and then "/". With a query
    // attached it no longer matches and is kept.
    const QString rooted = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return resolve(rooted == QLatin1String("/index.html") ? QStringLiteral("/") : rooted);
}

}  // namespace vexal::config
