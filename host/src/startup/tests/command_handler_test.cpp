#include "startup/command_handler.h"
#include "test_support/fake_sntp_server.h"
#include "test_support/recording_responder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

using namespace vexal;
using namespace std::chrono_literals;

namespace {

using vexal::testing::RecordingResponder;

Invocation invocation(const QString& command, const QJsonObject& args,
                      std::shared_ptr<RecordingResponder> responder) {
    return {command, args, QStringLiteral("main"), std::move(responder)};
}

bool waitForAnswer(const RecordingResponder& r) {
    QElapsedTimer clock;
    clock.start();
    while (!r.settled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !!r.settled();
}

// Runs `body` with the process's standard output going to a file; returns what was written.
template <class Body>
QByteArray captureStdout(Body body) {
    std::fflush(stdout);
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    QFile back(file.fileName());
    EXPECT_TRUE(back.open(QIODevice::ReadOnly));
    return back.readAll();
}

const sntp::Server kUnusedServer{QStringLiteral("127.0.0.1"), 9};

}  // namespace

TEST(CommandHandler, UnknownNamesAreNotHandledAndNotAnswered) {
    const CommandHandler handler = makeCommandHandler(kUnusedServer);
    for (const char* name :
         {"Get_time_offset", "GET_TIME_OFFSET", "get_time_offset ", "getTimeOffset", "Greet",
          "greet\n", "", "plugin:store|get", "get_time"}) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_FALSE(handler(invocation(QString::fromUtf8(name), {{"name", "Ana"}}, responder)))
            << name;
        QCoreApplication::processEvents();
        EXPECT_TRUE(!responder->settled()) << name;
    }
}

TEST(CommandHandler, TimeOffsetIgnoresArguments) {
    using namespace sntp::testing;
    FakeSntpServer fake([](const QByteArray& request, sntp::Nanos receivedAt) {
        return makeReply(request, {.skew = 2500ms}, receivedAt);
    });
    const CommandHandler handler = makeCommandHandler({QStringLiteral("127.0.0.1"), fake.port()});
    for (const QJsonObject& args : {QJsonObject{}, QJsonObject{{"name", 3}, {"server", "10.0.0.1"}},
                                    QJsonObject{{"timeout", QJsonArray{1, 2}}}}) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_TRUE(handler(invocation("get_time_offset", args, responder)));
        ASSERT_TRUE(waitForAnswer(*responder));
        ASSERT_EQ(responder->answers(), 1);
        EXPECT_TRUE(responder->ok());
        EXPECT_NEAR(responder->value().toDouble(), -2500.0, 5.0);
    }
    EXPECT_EQ(fake.requests(), 3);  // a fresh exchange per call
}

TEST(CommandHandler, TimeOffsetFailureRejectsWithTheErrorText) {
    const CommandHandler handler = makeCommandHandler({QStringLiteral("nonexistent.invalid"), 123});
    auto responder = std::make_shared<RecordingResponder>();
    EXPECT_TRUE(handler(invocation("get_time_offset", {}, responder)));
    ASSERT_TRUE(waitForAnswer(*responder));
    EXPECT_FALSE(responder->ok());
    EXPECT_TRUE(responder->value().toString().startsWith(
        "Error al sincronizar con el servidor SNTP: io: name resolution failed"));
}

TEST(CommandHandler, GreetWritesOneLineToStandardOutput) {
    const CommandHandler handler = makeCommandHandler(kUnusedServer);
    struct Case {
        QString name;
        QByteArray line;
    } cases[] = {
        {"Ana", "output Ana!\n"},
        {QString::fromUtf8("José Núñez"),
         "output Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
         "ez!\n"},
        {"", "output !\n"},
    };
    for (const auto& c : cases) {
        auto responder = std::make_shared<RecordingResponder>();
        const QByteArray written = captureStdout([&] {
            EXPECT_TRUE(handler(invocation("greet", {{"name", c.name}, {"extra", 1}}, responder)));
        });
        EXPECT_EQ(written, c.line);
        ASSERT_EQ(responder->answers(), 1);
        EXPECT_TRUE(responder->ok());
        EXPECT_TRUE(responder->value().isNull());
    }
}

TEST(CommandHandler, GreetRejectsAMissingOrNonStringName) {
    QList<QByteArray> lines;
    const CommandHandler handler =
        makeCommandHandler(kUnusedServer, [&](const QByteArray& line) { lines << line; });
    for (const QJsonObject& args :
         {QJsonObject{}, QJsonObject{{"Name", "Ana"}}, QJsonObject{{"name", 5}},
          QJsonObject{{"name", QJsonValue::Null}}, QJsonObject{{"name", QJsonArray{"Ana"}}}}) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_TRUE(handler(invocation("greet", args, responder)));
        ASSERT_EQ(responder->answers(), 1);
        EXPECT_FALSE(responder->ok());
        const QJsonValue error = responder->value();
        ASSERT_TRUE(error.isString());
        EXPECT_TRUE(error.toString().contains("\"name\"")) << error.toString().toStdString();
        EXPECT_TRUE(error.toString().contains("\"greet\"")) << error.toString().toStdString();
    }
    EXPECT_TRUE(lines.isEmpty());
}
