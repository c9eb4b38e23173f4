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

QString argumentError(const QString& command, const QString& key, const QString& expected) {
    return QStringLiteral("invalid argument `%1` of command %2: expected %3")
        .arg(key, command, expected);
}

std::optional<QString> stringArg(const QJsonObject& args, const QString& key) {
    const QJsonValue v = args.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<bool> boolArg(const QJsonObject& args, const QString& key) {
    const QJsonValue v = args.value(key);
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<double> numberArg(const QJsonObject& args, const QString& key) {
    const QJsonValue v = args.value(key);
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

}  // namespace vexal::shell
