#pragma once
// Sizes and positions as pages send them to the window commands: an object with one member,
// "Logical" or "Physical", holding {width, height} or {x, y}. Physical values are device
// pixels; logical ones are the desktop's device-independent pixels, which is what Qt uses.
#include <QJsonValue>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace vexal::shell {

struct SizeArg {
    QSizeF size;
    bool physical = false;
};
struct PositionArg {
    QPointF position;
    bool physical = false;
};

// nullopt unless `value` is exactly such an object with finite numbers (sizes not negative).
std::optional<SizeArg> readSizeArg(const QJsonValue& value);
std::optional<PositionArg> readPositionArg(const QJsonValue& value);

// The logical size of `arg` for a window whose device pixel ratio is `dpr`, rounded.
QSize logicalSize(const SizeArg& arg, double dpr);

}  // namespace vexal::shell
