#pragma once
// Helpers for driving plugins the way the shell does: through handle(), with a responder that
// records the one answer, inside a QCoreApplication event loop.
#include "contract/invocation.h"
#include "contract/plugin.h"
#include "contract/services.h"
#include "permissions/permissions.h"
#include "test_support/recording_responder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vexal::plugins::testing {

using vexal::testing::RecordingResponder;

class FakeServices final : public ShellServices {
public:
    QString dataDir;
    QString localDataDir;
    QString appDataDir() const override { return dataDir; }
    QString appLocalDataDir() const override { return localDataDir; }
    void emitEvent(const QString&, const QJsonValue&) override {}
};

// Calls `command` of `plugin` and returns the responder (answered now or later).
std::shared_ptr<RecordingResponder> call(Plugin& plugin, const QString& command,
                                         const QJsonObject& args,
                                         const std::vector<const permissions::Grant*>& grants = {},
                                         const QString& window = permissions::mainWindowLabel(),
                                         quint64 document = 0);

// Runs the event loop until `done` is true or `timeout` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// Runs the event loop for `duration`.
void spin(std::chrono::milliseconds duration);

// Calls and waits for the answer; fails the test when none comes.
std::shared_ptr<RecordingResponder> callAndWait(
    Plugin& plugin, const QString& command, const QJsonObject& args,
    const std::vector<const permissions::Grant*>& grants = {});

QByteArray readFile(const QString& path);

}  // namespace vexal::plugins::testing
