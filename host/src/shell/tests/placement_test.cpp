#include "shell/placement.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

using namespace vexal::shell;

namespace {

// Two monitors side by side, 1920 x 1080 and 1280 x 1024 physical pixels, at a given pair of
// scale factors. Qt's logical geometry starts at the physical top-left and is the physical
// size divided by the ratio, rounded.
ScreenInfo screen(const char* name, QPoint at, QSize physical, double scale) {
    return {name,
            QRect(at, QSize(qRound(physical.width() / scale), qRound(physical.height() / scale))),
            scale};
}
std::vector<ScreenInfo> twoMonitors(double left, double right) {
    return {screen("DUMMY0", QPoint(0, 0), QSize(1920, 1080), left),
            screen("RIGHT", QPoint(1920, 0), QSize(1280, 1024), right)};
}

struct PlaceCase {
    const char* name;
    double leftScale, rightScale;
    std::optional<QPoint> position;
    std::optional<QSize> size;
    std::size_t screen;
    QRect logical;
};

}  // namespace

TEST(Placement, MonitorRectangleGivesAFullScreenWindowOnThatMonitor) {
    const PlaceCase cases[] = {
        {"left at 1", 1, 1, QPoint(0, 0), QSize(1920, 1080), 0, QRect(0, 0, 1920, 1080)},
        {"right at 1", 1, 1, QPoint(1920, 0), QSize(1280, 1024), 1, QRect(1920, 0, 1280, 1024)},
        {"left at 1.5", 1.5, 1, QPoint(0, 0), QSize(1920, 1080), 0, QRect(0, 0, 1280, 720)},
        {"right at 1.5", 1, 1.5, QPoint(1920, 0), QSize(1280, 1024), 1, QRect(1920, 0, 853, 683)},
        {"left at 2", 2, 1, QPoint(0, 0), QSize(1920, 1080), 0, QRect(0, 0, 960, 540)},
        {"right at 2", 1, 2, QPoint(1920, 0), QSize(1280, 1024), 1, QRect(1920, 0, 640, 512)},
        {"inside right at 2", 1, 2, QPoint(2020, 100), QSize(200, 100), 1,
         QRect(1970, 50, 100, 50)},
        {"nowhere: primary", 1, 1, QPoint(-5000, 0), QSize(100, 100), 0, QRect(-5000, 0, 100, 100)},
        {"no position: centred", 1, 1, std::nullopt, QSize(500, 600), 0, QRect(710, 240, 500, 600)},
        {"no size: default", 1, 2, QPoint(1920, 0), std::nullopt, 1, QRect(1920, 0, 800, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto screens = twoMonitors(c.leftScale, c.rightScale);
        const Placement p = placeWindow(screens, 0, c.position, c.size, QSize(800, 600));
        EXPECT_EQ(p.screen, c.screen);
        EXPECT_EQ(p.logical, c.logical);
    }
}

TEST(Placement, MonitorRecordRoundTripsThroughPlacement) {
    // What a page reads from the monitor list and passes back lands exactly on that monitor.
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const auto screens = twoMonitors(1, scale);
        const QJsonObject m = monitorRecord(screens[1]);
        EXPECT_EQ(m["name"].toString(), "RIGHT");
        EXPECT_DOUBLE_EQ(m["scaleFactor"].toDouble(), scale);
        const QPoint pos(m["position"]["x"].toInt(), m["position"]["y"].toInt());
        const QSize size(m["size"]["width"].toInt(), m["size"]["height"].toInt());
        EXPECT_EQ(pos, QPoint(1920, 0));
        // Exact at whole scales; a fractional scale may be a pixel off (Qt rounds the logical
        // geometry), which still maps back onto the same logical rectangle.
        EXPECT_NEAR(size.width(), 1280, 1);
        EXPECT_NEAR(size.height(), 1024, 1);
        const Placement p = placeWindow(screens, 0, pos, size, QSize(1, 1));
        EXPECT_EQ(p.screen, 1u);
        EXPECT_EQ(p.logical, screens[1].geometry);
    }
}

TEST(Placement, ScreenAtUsesPhysicalRectangles) {
    // At scale 2 the left monitor's logical geometry is 960 wide, but x = 1500 is still on it.
    const auto screens = twoMonitors(2, 1);
    EXPECT_EQ(screenAt(screens, QPoint(1500, 10)), 0u);
    EXPECT_EQ(screenAt(screens, QPoint(1919, 1079)), 0u);
    EXPECT_EQ(screenAt(screens, QPoint(1920, 0)), 1u);
    EXPECT_EQ(screenAt(screens, QPoint(3199, 1023)), 1u);
    EXPECT_EQ(screenAt(screens, QPoint(3200, 0)), std::nullopt);
    EXPECT_EQ(screenAt(screens, QPoint(2000, 1030)), std::nullopt);
}

TEST(Placement, LogicalPointsMapBackToPhysicalAndBack) {
    const auto screens = twoMonitors(1, 1.5);
    EXPECT_EQ(toPhysical(screens[1], QPoint(1920, 0)), QPoint(1920, 0));
    EXPECT_EQ(toPhysical(screens[1], QPoint(2020, 100)), QPoint(2070, 150));
    EXPECT_EQ(toLogical(screens[1], QPoint(2070, 150)), QPoint(2020, 100));
    EXPECT_EQ(toLogical(screens[0], QPoint(700, 20)), QPoint(700, 20));
}
