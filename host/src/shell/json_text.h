#pragma once
// JSON text on the wire: the bridge passes every value as JSON text, and shell commands read
// their arguments from the page's JSON object.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vexal::shell {

// Compact JSON text of any value, scalars included ("null" for undefined).
QString toJsonText(const QJsonValue& value);

// The arguments object of a call; nullopt when the text is not a JSON object. Empty text
// counts as no arguments.
std::optional<QJsonObject> parseArgs(const QString& argsJson);

// The error text of a missing or mistyped argument.
QString argumentError(const QString& command, const QString& key, const QString& expected);

// Argument readers: nullopt when the key is missing or has another type.
std::optional<QString> stringArg(const QJsonObject& args, const QString& key);
std::optional<bool> boolArg(const QJsonObject& args, const QString& key);
std::optional<double> numberArg(const QJsonObject& args, const QString& key);

}  // namespace vexal::shell
