#pragma once
// The host's own page origin: the custom URL scheme under which the shell serves the embedded
// pages ("vexal://localhost"), and in a development build also the development page server.
// Only pages of this origin are covered by the grants of the permission table. Every window,
// the main window and the windows pages open alike, uses this one secure origin: Qt WebEngine
// cannot give one custom-scheme origin both a secure and a plain form.
#include <QString>
#include <QUrl>
#include <optional>

namespace vexal::config {

struct BuildConfig;

class PageOrigin {
public:
    static QString scheme();  // "vexal"
    static QString origin();  // "vexal://localhost" (no trailing "/")

    // `devServer`, when set, is the development page server: pages load from it and its pages
    // also count as the host's own.
    explicit PageOrigin(std::optional<QUrl> devServer = std::nullopt);
    // The origin of a build: with the development server when the build loads pages from it.
    static PageOrigin of(const BuildConfig& build);

    // The embedded pages' origin root ("vexal://localhost/").
    static QUrl base();
    // Where pages load from: the development server when set, else the embedded origin.
    QUrl root() const;

    // Whether a page at `pageUrl` is served from the host's own origin: same scheme, host and
    // port as base() or the development server (scheme and host are case-insensitive).
    bool isLocal(const QUrl& pageUrl) const;

    // A page address given by a page: relative addresses resolve against root().
    QUrl resolve(const QString& address) const;
    // The address of a configured page path ("index.html", "/keno/variant_one.html",
    // "screens/monitor.html?index=3"): rooted and resolved against root(); the root page
    // "index.html" is the root itself, which both page servers answer with it.
    QUrl pageUrl(const QString& path) const;

private:
    std::optional<QUrl> devServer_;
};

// Same scheme, host and port (scheme and host compared case-insensitively by QUrl).
bool sameOrigin(const QUrl& a, const QUrl& b);

}  // namespace vexal::config
