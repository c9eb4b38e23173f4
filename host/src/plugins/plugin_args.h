#pragma once
// Reading the arguments of a plugin command, and the texts of argument errors.
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vexal::plugins {

// The string under `key`, or nullopt when it is missing or not a string.
std::optional<QString> stringArg(const QJsonObject& args, QLatin1StringView key);

// The resource id under `key`: a whole, non-negative JSON number; nullopt otherwise.
std::optional<qint64> ridArg(const QJsonObject& args, QLatin1StringView key = QLatin1StringView("rid"));

// argument "<key>" of command "<command>": <problem>
QString argumentError(const QString& command, QLatin1StringView key, const QString& problem);

}  // namespace vexal::plugins
