// The "event" family over a real listener table and a sink that records what goes out.
#include "shell/event_commands.h"
#include "test_support/recording_responder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vexal;
using namespace vexal::shell;
using vexal::testing::RecordingResponder;

namespace {

struct Sent {
    QString target;  // empty for a broadcast
    QString event;
    QJsonValue payload;
    bool callerAnswered;  // the caller had its answer when the event went out
};

class RecordingSink final : public EventSink {
public:
    void broadcast(const QString& event, const QJsonValue& payload) override {
        sent.push_back({{}, event, payload, caller && caller->settled()});
    }
    void sendTo(const QString& target, const QString& event, const QJsonValue& payload) override {
        sent.push_back({target, event, payload, caller && caller->settled()});
    }
    std::vector<Sent> sent;
    std::shared_ptr<RecordingResponder> caller;
};

class EventCommands : public ::testing::Test {
protected:
    EventCommands() { addEventCommands(table, listeners, sink); }

    std::shared_ptr<RecordingResponder> call(const QString& name, const QJsonObject& args,
                                             const QString& window = QStringLiteral("screen_1")) {
        auto responder = std::make_shared<RecordingResponder>();
        sink.caller = responder;
        const Invocation inv{"plugin:event|" + name, args, window, responder, 1};
        EXPECT_TRUE(table.run(QStringLiteral("event"), name, inv)) << name.toStdString();
        return responder;
    }

    CommandTable table;
    EventRouter listeners;
    RecordingSink sink;
};

}  // namespace

TEST_F(EventCommands, PagesMayHearButNeverSendTheHostsOwnNotifications) {
    for (const QString& event : {host_event::kWindowCreated, host_event::kWindowDestroyed,
                                 host_event::kFileDrop, host_event::kMonitorsChanged}) {
        EXPECT_TRUE(call("listen", {{"event", event}, {"handler", 1}})->ok())
            << event.toStdString();
        EXPECT_FALSE(call("emit", {{"event", event}})->ok()) << event.toStdString();
        EXPECT_FALSE(call("emit_to", {{"event", event}, {"target", "main"}})->ok())
            << event.toStdString();
    }
    EXPECT_TRUE(sink.sent.empty());
}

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
        EXPECT_EQ(answer->answers(), 1) << c.command;
        EXPECT_FALSE(answer->ok()) << c.command;
    }
    EXPECT_EQ(listeners.size(), 0u);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(EventCommands, ListenersBelongToTheCallingWindowAndEventsGoOutAfterTheAnswer) {
    EXPECT_EQ(call("listen", {{"event", "tick"}, {"handler", 7}, {"target", "screen_2"}})->value(),
              7);
    EXPECT_EQ(listeners.emitTo("screen_2", "tick"), (std::vector<Delivery>{{"screen_1", 7}}));

    EXPECT_TRUE(call("emit", {{"event", "tick"}, {"payload", 3}})->ok());
    EXPECT_TRUE(call("emit_to", {{"event", "tick"}, {"target", "screen_2"}})->ok());
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].target, QString());
    EXPECT_EQ(sink.sent[0].payload, 3);
    EXPECT_EQ(sink.sent[1].target, "screen_2");
    for (const Sent& s : sink.sent) EXPECT_TRUE(s.callerAnswered) << s.target.toStdString();

    // Another window cannot remove it under the same number; its own window can.
    EXPECT_TRUE(call("unlisten", {{"eventId", 7}}, "screen_2")->ok());
    EXPECT_EQ(listeners.size(), 1u);
    EXPECT_TRUE(call("unlisten", {{"eventId", 7}})->ok());
    EXPECT_EQ(listeners.size(), 0u);
}
