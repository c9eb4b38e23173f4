// The "event" family over a real listener table and a sink that records what goes out.
#include "shell/event_commands.h"
#include "contract/budgets.h"
#include "permissions/permissions.h"
#include "test_support/recording_responder.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <memory>

using namespace vexal;
using namespace vexal::shell;
using vexal::testing::RecordingResponder;

namespace {

// One outgoing event as the sink saw it. Broadcasts and targeted events share this record, so an
// empty `target` is what tells a broadcast apart.
struct Sent {
    QString target;  // empty for a broadcast
    QString event;
    QJsonValue payload;
    QString sender;
    bool callerAnswered;  // the caller had its answer when the event went out
};

// Keeps both kinds of outgoing event in one list, in the order they were sent, so a test can check
// order and count together.
class RecordingSink final : public EventSink {
public:
    void broadcast(const QString& event, const QJsonValue& payload,
                   const QString& sender) override {
        // `settled()` is read here, at the moment of sending. Read after the call, it would no
        // longer show whether the answer or the event came first. With no caller set the flag is
        // false.
        sent.push_back({{}, event, payload, sender, caller && caller->settled()});
    }
    void sendTo(const QString& target, const QString& event, const QJsonValue& payload,
                const QString& sender) override {
        sent.push_back({target, event, payload, sender, caller && caller->settled()});
    }
    std::vector<Sent> sent;
    std::shared_ptr<RecordingResponder> caller;
};

// Wires the real command table to a real `EventRouter` and the recording sink. The commands act on
// these very members, so a test calls through `table` and then looks at `listeners` and `sink` for
// the effect.
class EventCommands : public ::testing::Test {
protected:
    EventCommands() { addEventCommands(table, listeners, sink); }

    // Runs one command as if the page in `window` had invoked it and returns the responder holding
    // the answer. The callers read that answer at once, so they rely on the commands answering
    // before `run` returns.
    std::shared_ptr<RecordingResponder> call(const QString& name, const QJsonObject& args,
                                             const QString& window = QStringLiteral("screen_1")) {
        auto responder = std::make_shared<RecordingResponder>();
        // Must be set before the command runs, because the sink asks this responder whether the
        // call was already answered when an event goes out.
        sink.caller = responder;
        const Invocation inv{"plugin:event|" + name, args, window, responder, 1};
        // True means only that the table knows the command. A refused call still returns true
        // here, and its refusal is found in the responder.
        EXPECT_TRUE(table.run(QStringLiteral("event"), name, inv)) << name.toStdString();
        return responder;
    }

    CommandTable table;
    EventRouter listeners;
    RecordingSink sink;
};

}  // namespace

// Listening to the four host names is allowed, while both ways of sending them are refused.
// Handler 1 is used each time, so every registration replaces the one before and the loop does not
// use up the window's listener budget.
TEST_F(EventCommands, PagesMayHearButNeverSendTheHostsOwnNotifications) {
    for (const QString& event : {host_event::kWindowCreated, host_event::kWindowDestroyed,
                                 host_event::kFileDrop, host_event::kMonitorsChanged}) {
        EXPECT_TRUE(call("listen", {{"event", event}, {"handler", 1}})->ok())
            << event.toStdString();
        EXPECT_FALSE(call("emit", {{"event", event}})->ok()) << event.toStdString();
        EXPECT_FALSE(call("emit_to", {{"event", event}, {"target", "main"}})->ok())
            << event.toStdString();
    }
    // A refusal in the answer is not enough: the event must not have reached the sink either.
    EXPECT_TRUE(sink.sent.empty());
}

// Covers missing, empty and wrongly typed arguments. A number written as a string is refused for
// both `handler` and `eventId`. `emit_to` also refuses a null `target`, whereas `listen` accepts
// one and then registers without a target.
TEST_F(EventCommands, RefusesMalformedArguments) {
    struct Case {
        const char* command;
        QJsonObject args;
    };
    const Case cases[] = {
        {"listen", {{"handler", 1}}},
        {"listen", {{"event", ""}, {"handler", 1}}},
        {"listen", {{"event", "x"}, {"handler", "1"}}},
        {"listen", {{"event", "x"}, {"handler", 1}, {"target", 3}}},
        {"unlisten", {{"eventId", "1"}}},
        {"emit", {{"event", 5}}},
        {"emit_to", {{"event", "x"}}},
        {"emit_to", {{"event", "x"}, {"target", QJsonValue()}}},
    };
    for (const Case& c : cases) {
        const auto answer = call(c.command, c.args);
        // Exactly one answer is required, so a command that reports the error and then carries on
        // to answer again would fail here.
        EXPECT_EQ(answer->answers(), 1) << c.command;
        EXPECT_FALSE(answer->ok()) << c.command;
    }
    // The arguments have to be checked before anything is registered, or a refused `listen` would
    // leave an entry behind.
    EXPECT_EQ(listeners.size(), 0u);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(EventCommands, ListenersBelongToTheCallingWindowAndEventsGoOutAfterTheAnswer) {
    // `listen` answers with the handler number it was given, here 7, and that same number is the
    // `eventId` that `unlisten` takes further down.
    EXPECT_EQ(call("listen", {{"event", "tick"}, {"handler", 7}, {"target", "screen_2"}}, "main")
                  ->value(),
              7);
    // The target names whose events are heard, not who hears them: an event sent to `screen_2` is
    // delivered to handler 7 in `main`, the window that registered it.
    EXPECT_EQ(listeners.emitTo("screen_2", "tick"), (std::vector<Delivery>{{"main", 7}}));

    EXPECT_TRUE(call("emit", {{"event", "tick"}, {"payload", 3}})->ok());
    EXPECT_TRUE(call("emit_to", {{"event", "tick"}, {"target", "screen_2"}})->ok());
    // Fatal on a mismatch, because the lines below index the first two entries.
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].target, QString());
    EXPECT_EQ(sink.sent[0].payload, 3);
    EXPECT_EQ(sink.sent[1].target, "screen_2");
    for (const Sent& s : sink.sent) EXPECT_TRUE(s.callerAnswered) << s.target.toStdString();

    // Another window cannot remove it under the same number; its own window can.
    EXPECT_TRUE(call("unlisten", {{"eventId", 7}}, "screen_2")->ok());
    // The call from `screen_2` was answered with success although it removed nothing, so an ok
    // from `unlisten` does not prove that a listener is gone. The size shows it.
    EXPECT_EQ(listeners.size(), 1u);
    EXPECT_TRUE(call("unlisten", {{"eventId", 7}}, "main")->ok());
    EXPECT_EQ(listeners.size(), 0u);
}

TEST_F(EventCommands, EveryEventCarriesTheCallingWindowAsItsSender) {
    // Whatever the page writes into the arguments, the sender is the window it runs in.
    struct Case {
        const char* window;
        const char* command;
        QJsonObject args;
    };
    const Case cases[] = {
        {"screen_1", "emit", {{"event", "norvik:ping"}}},
        {"screen_2", "emit", {{"event", "norvik:ping"}, {"sender", "screen_1"}}},
        {"main", "emit_to", {{"event", "norvik:ping"}, {"target", "screen_1"}}},
        {"screen_2",
         "emit_to",
         {{"event", "norvik:display_state"}, {"target", "screen_1"}, {"sender", "screen_1"}}},
        {"screen_2",
         "emit_to",
         {{"event", "norvik:display_state"},
          {"target", "screen_1"},
          {"payload", QJsonObject{{"sender", "screen_1"}}}}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the entry at index 0 is the event this case sent.
        sink.sent.clear();
        EXPECT_TRUE(call(c.command, c.args, c.window)->ok()) << c.window << " " << c.command;
        ASSERT_EQ(sink.sent.size(), 1u);
        EXPECT_EQ(sink.sent[0].sender, c.window) << c.command;
        EXPECT_NE(sink.sent[0].sender, kHostSender);
    }
}

TEST_F(EventCommands, AListenerFloodIsRefusedPastTheWindowsBudget) {
    const int budget = budget::kListenersPerWindow;
    // The handler numbers must differ. A number the window already holds would replace its
    // listener, and the count would stay below the budget.
    for (int h = 1; h <= budget; ++h)
        ASSERT_TRUE(call("listen", {{"event", "tick"}, {"handler", h}})->ok()) << h;
    // The second attempt uses another event name and a target, which shows that the budget counts
    // a window's listeners together and not per event.
    for (const QJsonObject& args :
         {QJsonObject{{"event", "tick"}, {"handler", budget + 1}},
          QJsonObject{{"event", "other"}, {"handler", budget + 2}, {"target", "screen_1"}}}) {
        const auto refused = call("listen", args);
        EXPECT_EQ(refused->answers(), 1);
        EXPECT_FALSE(refused->ok());
        EXPECT_EQ(refused->value(),
                  QString("argument \"event\" of command \"plugin:event|listen\": too many "
                          "listeners in this window (at most %1)")
                      .arg(budget));
    }
    EXPECT_EQ(listeners.count("screen_1"), budget);
    EXPECT_EQ(listeners.emitAll("tick").size(), std::size_t(budget));
    EXPECT_TRUE(listeners.emitAll("other").empty());
    // The flood costs the other windows nothing.
    EXPECT_TRUE(call("listen", {{"event", "tick"}, {"handler", 1}}, "main")->ok());
}

// Sizes are given relative to the limit, so the cases follow the constant if it changes. They sit
// exactly on it or just above it, for plain, two-byte, object and array payloads.
TEST_F(EventCommands, APayloadOverTheBudgetIsRefusedAndNothingIsSent) {
    const qsizetype limit = budget::kEmitPayloadBytes;
    // JSON text bytes, not characters: "é" is two bytes of UTF-8, and a string's quotes count.
    const QString atLimit(limit - 2, u'x');
    // `limit - 1` characters plus two quotes make `limit + 1` bytes, one too many.
    const QString overLimit(limit - 1, u'x');
    // Two bytes for each character plus the quotes give exactly `limit`, provided the limit is
    // even. An odd one would be rounded down by the division and the byte counts in the table
    // would no longer hold.
    const QString wideAtLimit((limit - 2) / 2, QChar(0xe9));
    const QString wideOver((limit - 2) / 2 + 1, QChar(0xe9));
    const QJsonObject nested{{"k", QString(limit - 8, u'x')}};  // {"k":"…"} is 8 bytes more
    struct Case {
        QJsonValue payload;
        qsizetype bytes;
    };
    // The array case wraps a string of `limit + 1` bytes in two brackets, which gives `limit + 3`.
    const Case cases[] = {
        {atLimit, limit},      {overLimit, limit + 1}, {wideAtLimit, limit},
        {wideOver, limit + 2}, {nested, limit},        {QJsonArray{overLimit}, limit + 3},
    };
    for (const char* command : {"emit", "emit_to"}) {
        for (const Case& c : cases) {
            sink.sent.clear();
            // Both commands get the same arguments, so `emit` is handed a `target` as well and
            // must still succeed.
            const auto answer = call(
                command, {{"event", "norvik:big"}, {"target", "screen_2"}, {"payload", c.payload}});
            EXPECT_EQ(answer->answers(), 1);
            if (c.bytes <= limit) {
                EXPECT_TRUE(answer->ok()) << command << " " << c.bytes;
                EXPECT_EQ(sink.sent.size(), 1u) << command << " " << c.bytes;
                continue;
            }
            EXPECT_FALSE(answer->ok()) << command << " " << c.bytes;
            // The text includes the measured size, so a check that counted characters would fail
            // for the two-byte string even if it refused it.
            EXPECT_EQ(answer->value(),
                      QString("argument \"payload\" of command \"plugin:event|%1\": %2 bytes of "
                              "JSON, more than an event may carry (at most %3)")
                          .arg(QString::fromLatin1(command))
                          .arg(c.bytes)
                          .arg(limit));
            EXPECT_TRUE(sink.sent.empty()) << command << " " << c.bytes;
        }
    }
}

// A null target is open to every window, since it hears broadcasts only. Naming a label is limited
// to the window's own, except for the console, which may name a window that does not exist yet.
TEST_F(EventCommands, AWindowListensOnItsOwnLabelOrBroadcastsAndTheConsoleOnAnyLabel) {
    const QString console = permissions::mainWindowLabel();
    struct Case {
        QString window;
        QJsonValue target;
        bool allowed;
    };
    const Case cases[] = {
        {"screen_1", "screen_1", true},   {"screen_1", QJsonValue(), true},
        {"screen_1", console, false},      // the files dropped on the console
        {"screen_1", "screen_2", false},   // another display's reports
        {"monitor_1", "screen_1", false},  //
        {console, "screen_1", true},       // a display's life and reports
        {console, console, true},         {console, "screen_9", true},  // a window not open yet
    };
    // Increased for each case, because a repeated number in the same window would replace a
    // listener and the size would not grow by one.
    int handler = 0;
    for (const Case& c : cases) {
        const std::size_t before = listeners.size();
        const auto answer = call(
            "listen", {{"event", "window:file-drop"}, {"handler", ++handler}, {"target", c.target}},
            c.window);
        EXPECT_EQ(answer->ok(), c.allowed)
            << c.window.toStdString() << " on " << c.target.toString().toStdString();
        // An allowed call adds exactly one listener and a refused one adds none.
        EXPECT_EQ(listeners.size(), before + (c.allowed ? 1 : 0));
        if (!c.allowed) {
            EXPECT_EQ(answer->value(),
                      QString("argument \"target\" of command \"plugin:event|listen\": window "
                              "`%1` may listen only on its own label")
                          .arg(c.window));
        }
    }
}
