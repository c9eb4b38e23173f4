#pragma once
// What the shell offers its plugins.
#include <QJsonValue>
#include <QString>

namespace vexal {

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // Per-user folder for the settings store files (roaming application data, named by the
    // application identifier). Created by the caller when needed.
    virtual QString appDataDir() const = 0;
    // Per-user local application data folder (the HTTP client's ".cookies" file).
    virtual QString appLocalDataDir() const = 0;
    // Broadcast a cross-window event to every listener of `event` in every window.
    virtual void emitEvent(const QString& event, const QJsonValue& payload) = 0;
};

}  // namespace vexal
