#pragma once
// The Qt WebEngine window shell: the web profile with the page scheme, and the parts it is
// composed of: the open windows (QtWindowRegistry), cross-window events (EventRouter,
// EventDelivery), the monitors (MonitorWatcher), the shell's own command families
// (qt_shell_commands.h) and the plugins' services.
#include "contract/app_context.h"
#include "contract/invocation.h"
#include "contract/plugin.h"
#include "contract/services.h"
#include "shell/command_table.h"
#include "shell/event_router.h"
#include "shell/invoke_router.h"
#include "shell/qt_event_delivery.h"
#include "shell/qt_monitor_watcher.h"
#include "shell/qt_window_registry.h"
#include "shell/shell_setup.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class QWebEngineProfile;

namespace vexal::shell {

class ShellWindow;
class PageSchemeHandler;

class QtShell : public QObject, public ShellServices {
    Q_OBJECT

public:
    QtShell(const AppContext& context, ShellSetup setup, std::vector<Plugin*> plugins,
            CommandHandler handler);
    ~QtShell() override;

    // Sets up the web profile and the plugins (in order) and opens the start-up windows.
    // Returns the error text when something cannot be created.
    std::optional<QString> start();

    // ShellServices
    QString appDataDir() const override;
    QString appLocalDataDir() const override;
    void emitEvent(const QString& event, const QJsonValue& payload) override;

    // Shows the console window in front, unminimized and focused; opens it again when it was
    // closed (a second copy of the application was started).
    void bringConsoleForward();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window of `spec`, tied to the page's invocations, the event listeners and the plugins.
    ShellWindow* makeWindow(const WindowOptions& spec);
    void onInvoke(ShellWindow* window, quint64 generation, const QString& command,
                  const QString& argsJson, int id);
    void onWindowClosed(const QString& label, quint64 lastDocument);

    const AppContext& context_;
    ShellSetup setup_;
    std::vector<Plugin*> plugins_;
    QString channelScript_;
    std::unique_ptr<QWebEngineProfile> profile_;
    PageSchemeHandler* schemeHandler_ = nullptr;
    EventRouter listeners_;
    QtWindowRegistry windows_;
    EventDelivery events_;
    MonitorWatcher monitors_;
    CommandTable commands_;
    InvokeRouter router_;
};

// Runs the shell until the last window has closed (nullopt) or until it fails (error text).
// The QApplication must exist and the page scheme must have been registered before it was.
std::optional<QString> runShell(const AppContext& context, ShellSetup setup,
                                std::vector<Plugin*> plugins, CommandHandler handler);

}  // namespace vexal::shell
