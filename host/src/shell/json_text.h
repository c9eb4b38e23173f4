#pragma once
// JSON text on the wire: the bridge passes every value as JSON text, and a call's arguments
// arrive as the JSON text of an object.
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

}  // namespace vexal::shell
