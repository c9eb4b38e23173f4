#include "shell/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace vexal::shell {

namespace {

// The JSON text of a string that needs no escaping (printable ASCII without quote or
// backslash): quoted as it is. Large answers (a response body in Base64) take this road, which
// makes one copy where the document writer makes four.
std::optional<QString> plainStringText(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\') return std::nullopt;
    }
    QString out(text.size() + 2, Qt::Uninitialized);
    QChar* at = out.data();
    *at++ = u'"';
    std::copy(text.cbegin(), text.cend(), at);
    out[out.size() - 1] = u'"';
    return out;
}

}  // namespace

QString toJsonText(const QJsonValue& value) {
    if (value.isUndefined()) return QStringLiteral("null");
    if (std::optional<QString> plain = plainStringText(value)) return std::move(*plain);
    // QJsonDocument holds only arrays and objects: wrap the value and strip the brackets.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(QByteArrayView(text).sliced(1, text.size() - 2));
}

std::optional<QJsonObject> parseArgs(const QString& argsJson) {
    if (argsJson.trimmed().isEmpty()) return QJsonObject{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(argsJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

}  // namespace vexal::shell
