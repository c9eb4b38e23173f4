/*
 * Sends commands straight to a plugin's handle() and keeps the test's event loop turning until the
 * recorded answer arrives. callAndWait() joins call() and waitUntil(); spin() is waitUntil() with
 * a condition that never holds.
 */
#include "test_support/plugin_calls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace vexal::plugins::testing {

std::shared_ptr<RecordingResponder> call(Plugin& plugin, const QString& command,
                                         const QJsonObject& args,
                                         const std::vector<const permissions::Grant*>& grants,
                                         const QString& window, quint64 document) {
    auto responder = std::make_shared<RecordingResponder>();
    Invocation inv;
    // The invocation carries the full name, such as plugin:store|get, while handle() gets the bare
    // get.
    inv.command = QStringLiteral("plugin:%1|%2").arg(plugin.family(), command);
    inv.args = args;
    inv.windowLabel = window;
    inv.responder = responder;
    inv.document = document;
    plugin.handle(command, inv, grants);
    return responder;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero timeout.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void spin(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

std::shared_ptr<RecordingResponder> callAndWait(
    Plugin& plugin, const QString& command, const QJsonObject& args,
    const std::vector<const permissions::Grant*>& grants) {
    auto responder = call(plugin, command, args, grants);
    // A time-out fails the test without stopping it, so the caller may get a responder that is not
    // settled.
    EXPECT_TRUE(waitUntil([&] { return responder->settled(); })) << command.toStdString();
    return responder;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace vexal::plugins::testing
