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

// The largest coordinate or size, in either unit, that a page may give. Wider than any desktop
// of monitors, and small enough that scaling by a monitor's ratio and adding a monitor's
// origin stays far inside int.
inline constexpr double kMaxPixels = 65536;

// A number of pixels given by a page: a JSON number within [-kMaxPixels, kMaxPixels], and a
// whole number when it counts device pixels. Logical pixels may be fractional: a whole number
// of device pixels is a fraction of a logical pixel on a scaled monitor.
std::optional<double> pixelNumber(const QJsonValue& value, bool physical);
// A coordinate in device pixels (as the monitor records give them): a whole pixelNumber.
std::optional<int> physicalPixel(const QJsonValue& value);

// nullopt unless `value` is exactly such an object whose numbers are pixelNumbers of its unit
// (sizes not negative).
std::optional<SizeArg> readSizeArg(const QJsonValue& value);
std::optional<PositionArg> readPositionArg(const QJsonValue& value);

// The logical size of `arg` for a window whose device pixel ratio is `dpr`, rounded.
QSize logicalSize(const SizeArg& arg, double dpr);

}  // namespace vexal::shell
