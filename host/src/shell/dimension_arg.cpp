/*
 * Turns JSON sent by a page into checked sizes and positions. Both readers unwrap the unit object
 * first, then pass each number with its unit to pixelNumber(); one bad number gives nullopt for
 * the whole argument, not a half-read one. logicalSize() converts an accepted size to Qt's pixels.
 */
#include "shell/dimension_arg.h"

#include <QJsonObject>

#include <cmath>

namespace vexal::shell {

namespace {

// The unit's name and the inner object, when `value` is {"Logical": {...}} or {"Physical": {...}}.
std::optional<std::pair<bool, QJsonObject>> unitObject(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject outer = value.toObject();
    if (outer.size() != 1) return std::nullopt;
    const QString unit = outer.begin().key();
    if (unit != QLatin1String("Logical") && unit != QLatin1String("Physical")) return std::nullopt;
    if (!outer.begin().value().isObject()) return std::nullopt;
    // The bool is true for "Physical"; it decides whether fractions are refused and ends up as the
    // result's `physical` flag.
    return std::pair{unit == QLatin1String("Physical"), outer.begin().value().toObject()};
}

}  // namespace

std::optional<double> pixelNumber(const QJsonValue& value, bool physical) {
    if (!value.isDouble()) return std::nullopt;
    const double v = value.toDouble();
    // Also false for NaN; an infinity is out of range.
    if (!(v >= -kMaxPixels && v <= kMaxPixels)) return std::nullopt;
    // 1280.5 is refused as physical and accepted as logical.
    if (physical && std::trunc(v) != v) return std::nullopt;
    return v;
}

std::optional<int> physicalPixel(const QJsonValue& value) {
    const auto v = pixelNumber(value, true);
    if (!v) return std::nullopt;
    // The cast loses nothing: the value is whole and at most 65536 in magnitude.
    return static_cast<int>(*v);
}

std::optional<SizeArg> readSizeArg(const QJsonValue& value) {
    const auto unit = unitObject(value);
    if (!unit) return std::nullopt;
    const auto w = pixelNumber(unit->second.value(QLatin1String("width")), unit->first);
    const auto h = pixelNumber(unit->second.value(QLatin1String("height")), unit->first);
    // Zero is accepted. A position, unlike a size, may be negative.
    if (!w || !h || *w < 0 || *h < 0) return std::nullopt;
    return SizeArg{QSizeF(*w, *h), unit->first};
}

std::optional<PositionArg> readPositionArg(const QJsonValue& value) {
    const auto unit = unitObject(value);
    if (!unit) return std::nullopt;
    const auto x = pixelNumber(unit->second.value(QLatin1String("x")), unit->first);
    const auto y = pixelNumber(unit->second.value(QLatin1String("y")), unit->first);
    if (!x || !y) return std::nullopt;
    return PositionArg{QPointF(*x, *y), unit->first};
}

QSize logicalSize(const SizeArg& arg, double dpr) {
    // Logical sizes, and any size when the ratio is not positive, are divided by 1. A physical
    // width of 1921 at 1.5 is 1280.67, so 1281.
    const double by = arg.physical && dpr > 0 ? dpr : 1.0;
    return {int(std::lround(arg.size.width() / by)), int(std::lround(arg.size.height() / by))};
}

}  // namespace vexal::shell
