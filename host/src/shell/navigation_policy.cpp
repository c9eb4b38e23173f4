/*
 * Decides, without keeping state, whether an address belongs to the host's page origin and which
 * payload a file drop yields.
 */
#include "shell/navigation_policy.h"

#include <QJsonArray>

namespace vexal::shell {

bool mayNavigate(const config::PageOrigin& origin, const QUrl& url) { return origin.isLocal(url); }

std::optional<QJsonObject> fileDropPayload(const QList<QUrl>& urls, QPoint physicalPosition) {
    if (urls.isEmpty()) return std::nullopt;
    QJsonArray paths;
    for (const QUrl& url : urls) {
        // One address that is not a local file voids the whole drop: two files and a web link give
        // nullopt, not two paths.
        if (!url.isLocalFile()) return std::nullopt;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) return std::nullopt;
        paths.append(path);
    }
    return QJsonObject{
        {QStringLiteral("paths"), paths},
        {QStringLiteral("position"), QJsonObject{{QStringLiteral("x"), physicalPosition.x()},
                                                 {QStringLiteral("y"), physicalPosition.y()}}},
    };
}

}  // namespace vexal::shell
