#include "shell/event_router.h"

#include <gtest/gtest.h>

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
