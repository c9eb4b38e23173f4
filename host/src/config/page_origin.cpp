#include "config/page_origin.h"

namespace vexal::config {

QString pageScheme() { return QStringLiteral("vexal"); }
QString pageHost() { return QStringLiteral("localhost"); }
QString pageOrigin() { return pageScheme() + QStringLiteral("://") + pageHost(); }

static QString rooted(const QString& path) {
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

QUrl pageUrl(const QString& path) {
    // "index.html" is the root page: the serving rule answers "/" with it.
    const QString p = rooted(path);
    return QUrl(pageOrigin() + (p == QLatin1String("/index.html") ? QStringLiteral("/") : p));
}

bool isPageOrigin(const QUrl& url) {
    return url.scheme().compare(pageScheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(pageHost(), Qt::CaseInsensitive) == 0 && url.port() == -1;
}

QUrl windowPageUrl(const QString& path, bool useDevServer, const QString& devUrl) {
    if (!useDevServer) return pageUrl(path);
    QString base = devUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + rooted(path));
}

}  // namespace vexal::config
