/*
 * Reads typed values out of a page's JSON arguments and builds the shared error text. Each reader
 * tests the JSON type before converting, so a missing key, whose value is undefined, and a value
 * of the wrong type both give nullopt, and nothing is coerced.
 */
#include "contract/args.h"

#include <cmath>

namespace vexal {

std::optional<QString> stringArg(const QJsonObject& args, QLatin1StringView key) {
    const QJsonValue value = args.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<bool> boolArg(const QJsonObject& args, QLatin1StringView key) {
    const QJsonValue value = args.value(key);
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<double> numberArg(const QJsonObject& args, QLatin1StringView key) {
    const QJsonValue value = args.value(key);
    if (!value.isDouble()) return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> ridArg(const QJsonObject& args, QLatin1StringView key) {
    const QJsonValue value = args.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Above 2^53 a double no longer names one integer.
    if (!(number >= 0 && number <= 9007199254740992.0) || std::trunc(number) != number)
        return std::nullopt;
    // The cast is exact because only whole numbers in range get here: 3.0 gives 3, while 2.5, -1
    // and NaN were turned away.
    return static_cast<qint64>(number);
}

QString argumentError(const QString& command, QLatin1StringView key, const QString& problem) {
    // One arg() call fills all three places together, so a "%1" inside the command or problem text
    // stays as it is.
    return QStringLiteral("argument \"%1\" of command \"%2\": %3").arg(key, command, problem);
}

}  // namespace vexal
