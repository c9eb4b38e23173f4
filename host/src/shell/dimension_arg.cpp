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
    return std::pair{unit == QLatin1String("Physical"), outer.begin().value().toObject()};
}

std::optional<double> finite(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
    return v.toDouble();
}

}  // namespace

std::optional<SizeArg> readSizeArg(const QJsonValue& value) {
    const auto unit = unitObject(value);
    if (!unit) return std::nullopt;
    const auto w = finite(unit->second, "width");
    const auto h = finite(unit->second, "height");
    if (!w || !h || *w < 0 || *h < 0) return std::nullopt;
    return SizeArg{QSizeF(*w, *h), unit->first};
}

std::optional<PositionArg> readPositionArg(const QJsonValue& value) {
    const auto unit = unitObject(value);
    if (!unit) return std::nullopt;
    const auto x = finite(unit->second, "x");
    const auto y = finite(unit->second, "y");
    if (!x || !y) return std::nullopt;
    return PositionArg{QPointF(*x, *y), unit->first};
}

QSize logicalSize(const SizeArg& arg, double dpr) {
    const double by = arg.physical && dpr > 0 ? dpr : 1.0;
    return {int(std::lround(arg.size.width() / by)), int(std::lround(arg.size.height() / by))};
}

}  // namespace vexal::shell
