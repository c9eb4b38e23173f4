#pragma once
// The host's own page origin: the custom URL scheme under which the shell serves the embedded
// pages. Every window, the main window and the windows pages open alike, uses this one secure
// origin: Qt WebEngine cannot give one custom-scheme origin both a secure and a plain form, so
// there is no separate http form of it.
#include <QString>
#include <QUrl>

namespace vexal::config {

QString pageScheme();  // "vexal"
QString pageHost();    // "localhost"
QString pageOrigin();  // "vexal://localhost" (no trailing "/")

// The address of a page path under the origin: pageUrl("/keno/variant_one.html"),
// pageUrl("index.html") and pageUrl("") / pageUrl("/") give the root.
QUrl pageUrl(const QString& path);

// Whether `url` belongs to the page origin (scheme and host; no port).
bool isPageOrigin(const QUrl& url);

// The address a window's page is loaded from: the page origin, or in a development build the
// development server, followed by `path`.
QUrl windowPageUrl(const QString& path, bool useDevServer, const QString& devUrl);

}  // namespace vexal::config
