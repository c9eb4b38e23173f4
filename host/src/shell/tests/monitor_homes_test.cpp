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
        for (const QString& label : {"screen_1", "screen_2", "monitor_2"})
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
// reconciliation a window shows exactly when its home monitor is present, and every step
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
        std::map<QString, QString> homeOf;  // the model: open windows and their monitors
        std::map<QString, bool> shown;      // what the applied steps leave on screen
        int next = 0;
        std::string trace;
        for (int step = 0; step < 60; ++step) {
            switch (roll(5)) {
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
                    homeOf.erase(it);
                }
                break;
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
                for (const Step& s : homes.reconcile(present)) {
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
                }
            }
            }
        }
    }
}
