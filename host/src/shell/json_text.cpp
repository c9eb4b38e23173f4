#include "shell/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vexal::shell {

QString toJsonText(const QJsonValue& value) {
    if (value.isUndefined()) return QStringLiteral("null");
    // QJsonDocument holds only arrays and objects: wrap the value and strip the brackets.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

std::optional<QJsonObject> parseArgs(const QString& argsJson) {
    if (argsJson.trimmed().isEmpty()) return QJsonObject{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(argsJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

}  // namespace vexal::shell
