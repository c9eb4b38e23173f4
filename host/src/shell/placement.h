#pragma once
// Monitors and window placement.
//
// Pages see monitors in physical pixels (the monitor record) and pass those numbers back
// unchanged when they open a window. Qt places windows in logical (device-independent)
// coordinates: a screen's logical geometry starts at the same top-left point as its physical
// rectangle, and its physical size is the logical size times the device pixel ratio.
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace vexal::shell {

struct ScreenInfo {
    QString name;
    QRect geometry;  // Qt's logical geometry of the screen
    double dpr = 1;  // device pixel ratio (the monitor's scale factor)
};

// The screen's rectangle in physical pixels.
QRect physicalRect(const ScreenInfo& screen);

// The monitor record: name, scaleFactor, position {x, y}, size {width, height} (physical).
QJsonObject monitorRecord(const ScreenInfo& screen);

// Index of the screen whose physical rectangle contains `point`; nullopt when none does.
std::optional<std::size_t> screenAt(const std::vector<ScreenInfo>& screens, QPoint point);

struct Placement {
    std::size_t screen = 0;  // index into the screen list
    QRect logical;           // the window's geometry in Qt's logical coordinates
};

// Where a window opened with physical `position` and `size` goes. The screen is the one that
// holds `position` (the primary screen when there is no position or no screen holds it);
// position and size are converted with that screen's ratio. Without a size the window gets
// `defaultLogicalSize`; without a position it is centred on the screen.
// Precondition: `screens` is not empty and `primary` is a valid index.
Placement placeWindow(const std::vector<ScreenInfo>& screens, std::size_t primary,
                      std::optional<QPoint> position, std::optional<QSize> size,
                      QSize defaultLogicalSize);

// A window of logical `size` centred on `screen`.
QRect centredOn(const ScreenInfo& screen, QSize size);

}  // namespace vexal::shell

namespace vexal::shell {

// A point of Qt's logical coordinates on `screen`, in physical pixels.
QPoint toPhysical(const ScreenInfo& screen, QPoint logical);

// The inverse: a physical point on `screen` in Qt's logical coordinates.
QPoint toLogical(const ScreenInfo& screen, QPoint physical);

}  // namespace vexal::shell
