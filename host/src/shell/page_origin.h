#pragma once
// The host's own page origin: where the embedded pages are served ("vexal://localhost"), or,
// in a development build, the development page server. Only pages of this origin are covered
// by the grants of the permission table.
#include <QString>
#include <QUrl>
#include <optional>

namespace vexal::shell {

class PageOrigin {
public:
    // `base` is the root of the page origin (e.g. "vexal://localhost/"); `devServer`, when
    // set, is the development page server whose pages also count as local.
    explicit PageOrigin(QUrl base, std::optional<QUrl> devServer = std::nullopt);

    // Whether a page at `pageUrl` is served from the host's own origin.
    bool isLocal(const QUrl& pageUrl) const;

    // The embedded pages' origin root ("vexal://localhost/").
    QUrl base() const { return base_; }

    // Where pages load from: the dev server when set, else the embedded origin.
    QUrl root() const;

    // A page address given by a page: relative addresses resolve against root().
    QUrl resolve(const QString& address) const;

private:
    QUrl base_;
    std::optional<QUrl> devServer_;
};

// Same scheme, host and port (scheme and host compared case-insensitively by QUrl).
bool sameOrigin(const QUrl& a, const QUrl& b);

}  // namespace vexal::shell
