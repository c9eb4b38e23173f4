#include "shell/event_router.h"

#include "contract/budgets.h"

#include <gtest/gtest.h>

#include <random>

using vexal::shell::Delivery;
using vexal::shell::EventRouter;

namespace {

// The console listens for one display window's notifications and for the unauthorized
// broadcast; a display window listens for the broadcast too.
EventRouter consoleAndDisplay() {
    EventRouter r;
    r.listen("main", "window:created", QString("screen_1"), 1);
    r.listen("main", "window:destroyed", QString("screen_1"), 2);
    r.listen("main", "norvik:unauthorized", std::nullopt, 3);
    r.listen("screen_1", "norvik:unauthorized", std::nullopt, 1);
    r.listen("screen_2", "window:created", QString("screen_1"), 7);
    return r;
}

}  // namespace

TEST(EventRouting, BroadcastReachesEveryListenerOfTheEventInEveryWindow) {
    const EventRouter r = consoleAndDisplay();
    EXPECT_EQ(r.emitAll("norvik:unauthorized"),
              (std::vector<Delivery>{{"main", 3}, {"screen_1", 1}}));
    // A broadcast also reaches listeners registered with a target.
    EXPECT_EQ(r.emitAll("window:created"), (std::vector<Delivery>{{"main", 1}, {"screen_2", 7}}));
    EXPECT_TRUE(r.emitAll("norvik:other").empty());
}

TEST(EventRouting, TargetedEventReachesOnlyListenersOfThatTarget) {
    const EventRouter r = consoleAndDisplay();
    EXPECT_EQ(r.emitTo("screen_1", "window:destroyed"), (std::vector<Delivery>{{"main", 2}}));
    EXPECT_EQ(r.emitTo("screen_1", "window:created"),
              (std::vector<Delivery>{{"main", 1}, {"screen_2", 7}}));
    EXPECT_TRUE(r.emitTo("screen_9", "window:created").empty());
    // Listeners without a target hear broadcasts only.
    EXPECT_TRUE(r.emitTo("main", "norvik:unauthorized").empty());
}

TEST(EventRouting, UnlistenRemovesOnlyThatWindowsHandler) {
    EventRouter r = consoleAndDisplay();
    // Handler numbers are per page: "screen_1" has a handler 1 as well.
    EXPECT_TRUE(r.unlisten("main", 1));
    EXPECT_FALSE(r.unlisten("main", 1));
    EXPECT_EQ(r.emitTo("screen_1", "window:created"), (std::vector<Delivery>{{"screen_2", 7}}));
    EXPECT_EQ(r.emitAll("norvik:unauthorized"),
              (std::vector<Delivery>{{"main", 3}, {"screen_1", 1}}));
}

TEST(EventRouting, ClosedWindowsListenersAreDropped) {
    EventRouter r = consoleAndDisplay();
    r.dropWindow("main");
    EXPECT_EQ(r.emitAll("norvik:unauthorized"), (std::vector<Delivery>{{"screen_1", 1}}));
    EXPECT_TRUE(r.emitTo("screen_1", "window:destroyed").empty());
    EXPECT_EQ(r.size(), 2u);
}

TEST(EventRouting, RegisteringAHandlerAgainReplacesIt) {
    EventRouter r;
    r.listen("main", "a", std::nullopt, 5);
    r.listen("main", "b", std::nullopt, 5);
    EXPECT_TRUE(r.emitAll("a").empty());
    EXPECT_EQ(r.emitAll("b"), (std::vector<Delivery>{{"main", 5}}));
}

TEST(EventRouting, AWindowHoldsItsBudgetOfListenersAndNoMore) {
    const int budget = vexal::budget::kListenersPerWindow;
    EventRouter r;
    r.listen("main", "tick", std::nullopt, 1);
    for (int h = 1; h <= budget; ++h) ASSERT_TRUE(r.listen("screen_1", "tick", std::nullopt, h));
    const auto before = r.emitAll("tick");

    // One more is refused and changes nothing, whatever it asks for.
    EXPECT_FALSE(r.listen("screen_1", "tick", std::nullopt, budget + 1));
    EXPECT_FALSE(r.listen("screen_1", "other", QString("screen_1"), budget + 2));
    EXPECT_EQ(r.count("screen_1"), budget);
    EXPECT_EQ(r.size(), std::size_t(budget) + 1);
    EXPECT_EQ(r.emitAll("tick"), before);
    EXPECT_TRUE(r.emitAll("other").empty());

    // Registering a handler the window holds again is a replacement, not one more.
    EXPECT_TRUE(r.listen("screen_1", "other", std::nullopt, 5));
    EXPECT_EQ(r.count("screen_1"), budget);
    // Other windows have their own budget; removing or a new document makes room.
    EXPECT_TRUE(r.listen("screen_2", "tick", std::nullopt, 1));
    EXPECT_TRUE(r.unlisten("screen_1", 7));
    EXPECT_TRUE(r.listen("screen_1", "tick", std::nullopt, budget + 1));
    EXPECT_FALSE(r.listen("screen_1", "tick", std::nullopt, budget + 2));
    r.dropWindow("screen_1");
    EXPECT_EQ(r.count("screen_1"), 0);
    EXPECT_TRUE(r.listen("screen_1", "tick", std::nullopt, 1));
}

// The router against the plainest model of it (one list in registration order) over a seeded
// run of registrations, replacements, removals and closed windows: every delivery list, in
// order, after every step.
TEST(EventRouting, DeliversInRegistrationOrderAsThePlainListWould) {
    struct Model {
        QString window, event;
        std::optional<QString> target;
        int handler;
    };
    const QString windows[] = {"main", "screen_1", "screen_2"};
    const QString events[] = {"a", "b", "c"};
    const std::optional<QString> targets[] = {std::nullopt, QString("main"), QString("screen_1")};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        EventRouter r;
        std::vector<Model> model;
        for (int step = 0; step < 400; ++step) {
            const QString& w = windows[pick(3)];
            const int handler = 1 + pick(8);
            const int action = pick(10);
            if (action < 6) {
                const QString& e = events[pick(3)];
                const auto& t = targets[pick(3)];
                std::erase_if(
                    model, [&](const Model& m) { return m.window == w && m.handler == handler; });
                model.push_back({w, e, t, handler});
                ASSERT_TRUE(r.listen(w, e, t, handler));
            } else if (action < 9) {
                const bool had = std::erase_if(model, [&](const Model& m) {
                                     return m.window == w && m.handler == handler;
                                 }) > 0;
                ASSERT_EQ(r.unlisten(w, handler), had) << "seed " << seed << " step " << step;
            } else {
                std::erase_if(model, [&](const Model& m) { return m.window == w; });
                r.dropWindow(w);
            }
            ASSERT_EQ(r.size(), model.size()) << "seed " << seed << " step " << step;
            for (const QString& e : events) {
                std::vector<Delivery> all;
                for (const Model& m : model)
                    if (m.event == e) all.push_back({m.window, m.handler});
                ASSERT_EQ(r.emitAll(e), all) << "seed " << seed << " step " << step;
                for (const QString& t : windows) {
                    std::vector<Delivery> to;
                    for (const Model& m : model)
                        if (m.event == e && m.target == t) to.push_back({m.window, m.handler});
                    ASSERT_EQ(r.emitTo(t, e), to) << "seed " << seed << " step " << step;
                }
            }
        }
    }
}

TEST(EventRouting, TheHostsOwnNotificationNamesAreKnownExactly) {
    for (const char* name :
         {"window:created", "window:destroyed", "window:file-drop", "norvik:monitors-changed"})
        EXPECT_TRUE(vexal::shell::isHostEvent(name)) << name;
    // Names a page may send: its own events, and anything merely like the host's.
    for (const char* name :
         {"norvik:unauthorized", "Window:Created", "window:created ", " window:created",
          "window:created\n", "window:createdx", "window:", "window", "norvik:monitors", ""})
        EXPECT_FALSE(vexal::shell::isHostEvent(name)) << name;
}
