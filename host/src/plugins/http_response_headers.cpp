/*
 * Turns a reply's raw header pairs into the JSON list for the page, keeping their order and
 * dropping those whose whole name isCookieSettingHeader() matches, whatever their value.
 */
#include "plugins/http_response_headers.h"

#include <QString>

namespace vexal::plugins {

bool isCookieSettingHeader(QByteArrayView name) {
    return name.compare("set-cookie", Qt::CaseInsensitive) == 0 ||
           name.compare("set-cookie2", Qt::CaseInsensitive) == 0;
}

QJsonArray responseHeaderPairs(const QList<QPair<QByteArray, QByteArray>>& rawPairs) {
    QJsonArray out;
    for (const auto& [name, value] : rawPairs) {
        if (isCookieSettingHeader(name)) continue;
        out.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    }
    return out;
}

}  // namespace vexal::plugins
