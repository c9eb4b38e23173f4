/*
 * Converts between logical units and physical pixels. A screen's top-left is the same point in
 * both, and only distances from it scale by the screen's dpr, so a conversion needs the right
 * screen first: placeWindow finds it from the physical position, then scales size and offset by
 * that screen's factor.
 */
#include "shell/placement.h"

#include <cmath>

namespace vexal::shell {

namespace {
int toLogical(int physical, double dpr) { return int(std::lround(physical / dpr)); }
}  // namespace

QRect physicalRect(const ScreenInfo& screen) {
    // A 1920x1080 screen at (1920, 0) with dpr 1.5 becomes 2880x1620, still at (1920, 0).
    return {screen.geometry.topLeft(),
            QSize(int(std::lround(screen.geometry.width() * screen.dpr)),
                  int(std::lround(screen.geometry.height() * screen.dpr)))};
}

QJsonObject monitorRecord(const ScreenInfo& screen) {
    const QRect r = physicalRect(screen);
    return {
        {QStringLiteral("name"), screen.name},
        {QStringLiteral("scaleFactor"), screen.dpr},
        {QStringLiteral("position"),
         QJsonObject{{QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()}}},
        {QStringLiteral("size"),
         QJsonObject{{QStringLiteral("width"), r.width()}, {QStringLiteral("height"), r.height()}}},
    };
}

std::optional<std::size_t> screenAt(const std::vector<ScreenInfo>& screens, QPoint point) {
    // Where physical rectangles overlap, the lowest index wins.
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (physicalRect(screens[i]).contains(point)) return i;
    return std::nullopt;
}

QRect centredOn(const ScreenInfo& screen, QSize size) {
    const QRect g = screen.geometry;
    return {
        QPoint(g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2),
        size};
}

Placement placeWindow(const std::vector<ScreenInfo>& screens, std::size_t primary,
                      std::optional<QPoint> position, std::optional<QSize> size,
                      QSize defaultLogicalSize) {
    std::size_t index = primary;
    // A position on no screen selects the primary one but is itself kept, and is scaled from the
    // primary's origin. `primary` must be a valid index, as the access below is unchecked.
    if (position) index = screenAt(screens, *position).value_or(primary);
    const ScreenInfo& s = screens[index];

    const QSize logicalSize =
        size ? QSize(toLogical(size->width(), s.dpr), toLogical(size->height(), s.dpr))
             : defaultLogicalSize;
    if (!position) return {index, centredOn(s, logicalSize)};

    // The screen's top-left is the same point in both systems; offsets inside it scale.
    const QPoint origin = s.geometry.topLeft();
    // With the origin at (1920, 0) and dpr 1.5, position (2220, 150) has offset (300, 150), which
    // scales to (200, 100) and gives (2120, 100).
    const QPoint offset = *position - origin;
    const QPoint logicalPos =
        origin + QPoint(toLogical(offset.x(), s.dpr), toLogical(offset.y(), s.dpr));
    return {index, QRect(logicalPos, logicalSize)};
}

}  // namespace vexal::shell

namespace vexal::shell {

// Rounding means a round trip can shift by a pixel: at dpr 1.5 a physical offset of 100 becomes 67
// logical, and 67 becomes 101.
QPoint toPhysical(const ScreenInfo& screen, QPoint logical) {
    const QPoint origin = screen.geometry.topLeft();
    const QPoint offset = logical - origin;
    return origin + QPoint(int(std::lround(offset.x() * screen.dpr)),
                           int(std::lround(offset.y() * screen.dpr)));
}

QPoint toLogical(const ScreenInfo& screen, QPoint physical) {
    const QPoint origin = screen.geometry.topLeft();
    const QPoint offset = physical - origin;
    // A dpr of zero or less counts as 1, which keeps the division defined.
    const double dpr = screen.dpr > 0 ? screen.dpr : 1.0;
    return origin + QPoint(int(std::lround(offset.x() / dpr)), int(std::lround(offset.y() / dpr)));
}

}  // namespace vexal::shell
