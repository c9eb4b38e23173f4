#include "shell/monitor_homes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

using vexal::shell::MonitorHomes;
using Step = MonitorHomes::Step;

TEST(MonitorHomes, ParksWhileTheHomeIsMissingAndRestoresWhenItIsBack) {
    MonitorHomes homes;
    homes.add("screen_1", "DUMMY0");
    homes.add("screen_2", "RIGHT");
    homes.add("monitor_2", "RIGHT");

    struct Case {
        const char* what;
        QStringList present;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"both monitors: nothing to do", {"DUMMY0", "RIGHT"}, {}},
        {"right monitor gone",
         {"DUMMY0"},
         {{Step::Park, "screen_2", "RIGHT"}, {Step::Park, "monitor_2", "RIGHT"}}},
        {"still gone: no second park", {"DUMMY0"}, {}},
        {"an unknown monitor comes: nothing for RIGHT's windows", {"DUMMY0", "HDMI-2"}, {}},
        {"right back at another place in the list",
         {"RIGHT", "DUMMY0"},
         {{Step::Restore, "screen_2", "RIGHT"}, {Step::Restore, "monitor_2", "RIGHT"}}},
        {"every monitor gone at once",
         {},
         {{Step::Park, "screen_1", "DUMMY0"},
          {Step::Park, "screen_2", "RIGHT"},
          {Step::Park, "monitor_2", "RIGHT"}}},
        {"left back first", {"DUMMY0"}, {{Step::Restore, "screen_1", "DUMMY0"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(homes.reconcile(c.present), c.steps) << c.what;
        for (const QString& label :
             {QStringLiteral("screen_1"), QStringLiteral("screen_2"), QStringLiteral("monitor_2")})
            EXPECT_EQ(homes.isParked(label), !c.present.contains(homes.homeOf(label)))
                << c.what << " " << label.toStdString();
    }
}

TEST(MonitorHomes, AClosedWindowIsForgotten) {
    MonitorHomes homes;
    homes.add("screen_2", "RIGHT");
    EXPECT_EQ(homes.reconcile({"DUMMY0"}).size(), 1u);
    homes.remove("screen_2");
    EXPECT_TRUE(homes.reconcile({"DUMMY0", "RIGHT"}).empty());
    EXPECT_EQ(homes.homeOf("screen_2"), QString());
    EXPECT_FALSE(homes.isParked("screen_2"));
}

// Monitors go and come in bursts, windows open and close in between, and the window system
// reports a burst with any number of change signals. Whatever the order, after each
// reconciliation a window shows exactly when its home monitor is present (a window asked where
// a monitor had just gone: once a monitor is at its place, and only that one), and every step
// changes what the window shows (no park of a parked window, no restore onto a missing one).
// A failing seed replays with VEXAL_HOMES_SEED=<seed>.
TEST(MonitorHomes, SeededBurstsKeepEveryWindowOnItsOwnMonitor) {
    const QStringList names = {"DUMMY0", "RIGHT", "HDMI-1", "DP-2"};
    std::uint32_t first = 1, count = 2000;
    if (const char* one = std::getenv("VEXAL_HOMES_SEED")) {
        first = std::uint32_t(std::strtoul(one, nullptr, 10));
        count = 1;
    }
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        std::mt19937 rng(seed);
        const auto roll = [&](int n) { return int(rng() % std::uint32_t(n)); };
        MonitorHomes homes;
        QStringList present = {"DUMMY0", "RIGHT"};
        std::map<QString, QString> homeOf;   // the model: open windows and their monitors
        std::map<QString, QString> waiting;  // windows asked at an absent monitor's place
        std::map<QString, bool> shown;       // what the applied steps leave on screen
        int next = 0;
        std::string trace;
        // Each monitor has its place on the desktop, side by side in `names` order.
        const auto placeOf = [&](const QString& name) {
            return QPoint(1920 * int(names.indexOf(name)) + 10, 10);
        };
        const MonitorHomes::Locate locate = [&](QPoint p) -> std::optional<QString> {
            const QString name = names.value(p.x() / 1920);
            if (name.isEmpty() || !present.contains(name)) return std::nullopt;
            return name;
        };
        for (int step = 0; step < 60; ++step) {
            switch (roll(6)) {
            case 0:  // a page opens a window on a present monitor
                if (!present.isEmpty()) {
                    const QString label = QStringLiteral("w%1").arg(next++);
                    const QString home = present[roll(int(present.size()))];
                    homes.add(label, home);
                    homeOf[label] = home;
                    shown[label] = true;
                    trace += " open:" + label.toStdString() + "@" + home.toStdString();
                }
                break;
            case 1:  // a window closes (parked or not)
                if (!homeOf.empty()) {
                    auto it = homeOf.begin();
                    std::advance(it, roll(int(homeOf.size())));
                    homes.remove(it->first);
                    trace += " close:" + it->first.toStdString();
                    shown.erase(it->first);
                    waiting.erase(it->first);
                    homeOf.erase(it);
                }
                break;
            case 2: {  // a page asks for a window where a monitor has just gone
                QStringList absent;
                for (const QString& n : names)
                    if (!present.contains(n)) absent << n;
                if (absent.isEmpty()) break;
                const QString label = QStringLiteral("w%1").arg(next++);
                const QString place = absent[roll(int(absent.size()))];
                homes.addAway(label, placeOf(place));
                homeOf[label] = place;  // the monitor that will be there is its home
                waiting[label] = place;
                shown[label] = false;
                trace += " open-away:" + label.toStdString() + "@" + place.toStdString();
                break;
            }
            default: {  // a burst of monitor changes, then one reconciliation
                const int changes = 1 + roll(3);
                for (int i = 0; i < changes; ++i) {
                    const QString name = names[roll(int(names.size()))];
                    if (present.contains(name))
                        present.removeAll(name);
                    else
                        present.insert(roll(int(present.size()) + 1), name);
                    trace += " toggle:" + name.toStdString();
                }
                for (const Step& s : homes.reconcile(present, locate)) {
                    trace += std::string(s.kind == Step::Park ? " park:" : " restore:") +
                             s.label.toStdString();
                    ASSERT_TRUE(homeOf.count(s.label)) << "seed " << seed << trace;
                    EXPECT_EQ(s.monitor, homeOf[s.label]) << "seed " << seed << trace;
                    if (s.kind == Step::Park) {
                        ASSERT_TRUE(shown[s.label]) << "seed " << seed << trace;
                        shown[s.label] = false;
                    } else {
                        ASSERT_FALSE(shown[s.label]) << "seed " << seed << trace;
                        ASSERT_TRUE(present.contains(s.monitor)) << "seed " << seed << trace;
                        shown[s.label] = true;
                    }
                }
                for (const auto& [label, home] : homeOf) {
                    ASSERT_EQ(shown[label], present.contains(home))
                        << "seed " << seed << " " << label.toStdString() << trace;
                    ASSERT_EQ(homes.isParked(label), !present.contains(home))
                        << "seed " << seed << trace;
                    // A window that waited takes the monitor at its place as home, no other.
                    if (present.contains(home)) waiting.erase(label);
                    ASSERT_EQ(homes.homeOf(label), waiting.count(label) ? QString() : home)
                        << "seed " << seed << " " << label.toStdString() << trace;
                }
            }
            }
        }
    }
}
