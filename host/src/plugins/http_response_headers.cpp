#include "plugins/http_response_headers.h"

#include <QString>

namespace vexal::plugins {

QJsonArray responseHeaderPairs(const QList<QPair<QByteArray, QByteArray>>& rawPairs) {
    QJsonArray out;
    for (const auto& [name, value] : rawPairs) {
        const QString nameText = QString::fromLatin1(name);
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray& cookie : value.split('\n'))
                out.append(QJsonArray{nameText, QString::fromLatin1(cookie)});
        } else {
            out.append(QJsonArray{nameText, QString::fromLatin1(value)});
        }
    }
    return out;
}

}  // namespace vexal::plugins
