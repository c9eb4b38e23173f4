/*
 * Drives runStartup against fakes and checks what it does with the builder, the context thread and
 * the exit status. startup() makes a sequence whose context step notes in a ThreadSeen which
 * thread it ran on and with how much stack; FakeBuilder logs the calls it gets, and run() captures
 * the error report. The tests then compare these records, first for a full run, then for failures
 * in the builder's run, in the context step and in starting the thread.
 */
#include "startup/startup.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <pthread.h>

using namespace vexal;

namespace {

class FakePlugin : public Plugin {
public:
    explicit FakePlugin(QString family) : family_(std::move(family)) {}
    QString family() const override { return family_; }
    void setup(const AppContext&, ShellServices&) override {}
    void handle(const QString&, const Invocation&,
                const std::vector<const permissions::Grant*>&) override {}

private:
    QString family_;
};

class FakeBuilder : public AppBuilder {
public:
    void registerPlugin(std::unique_ptr<Plugin> plugin) override {
        calls << "plugin:" + plugin->family();
    }
    void setInvokeHandler(CommandHandler handler) override {
        calls << "handler";
        handler_ = std::move(handler);
    }
    // Returns runResult: left unset, the run counts as a success; a text makes it a failure with
    // that text as the reason.
    std::optional<QString> run(AppContext context) override {
        calls << "run";
        ranWith = context.scriptHashes;
        return runResult;
    }
    QStringList calls;
    QStringList ranWith;
    std::optional<QString> runResult;
    CommandHandler handler_;
};

struct ThreadSeen {
    bool ran = false;
    bool otherThread = false;
    std::size_t stackSize = 0;
};

Startup startup(ThreadSeen* seen, std::function<void()> fail = {}) {
    Startup s;
    s.plugins.push_back(std::make_unique<FakePlugin>("updater"));
    s.plugins.push_back(std::make_unique<FakePlugin>("store"));
    s.plugins.push_back(std::make_unique<FakePlugin>("http"));
    s.commands = [](const Invocation&) { return false; };
    // Taken here, on the test's thread; read inside the lambda it would name the thread being
    // tested, and otherThread could never be true.
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    s.buildContext = [seen, fail, mainThread] {
        seen->ran = true;
        seen->otherThread = QThread::currentThreadId() != mainThread;
        pthread_attr_t attr;
        // Asks for the running thread's own attributes, so it has to happen inside the context
        // step. If the query fails, stackSize stays 0 and the size check fails.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &seen->stackSize);
            pthread_attr_destroy(&attr);
        }
        if (fail) fail();
        AppContext c;
        // A marker that shows up in ranWith only if the context built here is the one handed to
        // run().
        c.scriptHashes = {"'sha256-marker'"};
        return c;
    };
    return s;
}

// Runs the sequence with standard error going to a temporary file; returns {status, report}.
std::pair<int, QByteArray> run(FakeBuilder& builder, Startup s) {
    std::FILE* err = std::tmpfile();
    const int status = runStartup(builder, std::move(s), err);
    // Back to the start, since reading would otherwise continue from where the writing stopped.
    std::rewind(err);
    QByteArray text;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, err)) text.append(buf, qsizetype(n));
    std::fclose(err);
    return {status, text};
}

}  // namespace

TEST(Startup, RegistersInOrderBuildsTheContextOnAnEightMiBThreadAndRuns) {
    FakeBuilder builder;
    ThreadSeen seen;
    const auto [status, report] = run(builder, startup(&seen));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(builder.calls,
              (QStringList{"plugin:updater", "plugin:store", "plugin:http", "handler", "run"}));
    EXPECT_EQ(builder.ranWith, QStringList{"'sha256-marker'"});
    EXPECT_TRUE(seen.otherThread);
    EXPECT_EQ(seen.stackSize, 8u * 1024 * 1024);
}

TEST(Startup, FatalFailuresExitWith101AndOneLineOnStandardError) {
    {
        FakeBuilder builder;
        builder.runResult = QStringLiteral("cannot create the web view\nfor window main");
        ThreadSeen seen;
        const auto [status, report] = run(builder, startup(&seen));
        EXPECT_EQ(status, 101);
        // The line break in the reason has become a space, so the report stays on one line.
        EXPECT_EQ(report,
                  "running the application failed: cannot create the web view for window main\n");
    }
    {
        FakeBuilder builder;
        ThreadSeen seen;
        const auto [status, report] =
            run(builder, startup(&seen, [] { throw std::runtime_error("boom"); }));
        EXPECT_EQ(status, 101);
        EXPECT_EQ(report, "creating the generated application context failed: boom\n");
        EXPECT_FALSE(builder.calls.contains("run"));
    }
    {
        FakeBuilder builder;
        ThreadSeen seen;
        Startup s = startup(&seen);
        s.contextStackSize = std::size_t(1) << 62;  // no system can give this
        const auto [status, report] = run(builder, std::move(s));
        EXPECT_EQ(status, 101);
        EXPECT_TRUE(report.startsWith("unable to create thread with 8MiB stack: "))
            << report.toStdString();
        // The extra 1 is the closing newline, so a report with no reason after the prefix fails.
        EXPECT_GT(report.size(),
                  qsizetype(strlen("unable to create thread with 8MiB stack: ") + 1));
        EXPECT_EQ(report.count('\n'), 1);
        EXPECT_FALSE(seen.ran);
        EXPECT_FALSE(builder.calls.contains("run"));
    }
}
