#pragma once
// Reading the arguments object of a page's command, and the one text of an argument error that
// every command (application, shell and plugin commands alike) answers with.
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vexal {

// Argument readers: nullopt when the key is missing or holds another JSON type.
std::optional<QString> stringArg(const QJsonObject& args, QLatin1StringView key);
std::optional<bool> boolArg(const QJsonObject& args, QLatin1StringView key);
std::optional<double> numberArg(const QJsonObject& args, QLatin1StringView key);

// The resource id under `key`: a whole, non-negative JSON number; nullopt otherwise.
std::optional<qint64> ridArg(const QJsonObject& args,
                             QLatin1StringView key = QLatin1StringView("rid"));

// argument "<key>" of command "<command>": <problem>
QString argumentError(const QString& command, QLatin1StringView key, const QString& problem);

}  // namespace vexal
