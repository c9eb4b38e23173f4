#pragma once
// The Qt WebEngine window shell: windows by label, the bridge of each page, cross-window
// events, the shell's own command families ("window", "webview", "event", "app"), the page
// scheme and the plugins' services.
#include "contract/app_context.h"
#include "contract/invocation.h"
#include "contract/plugin.h"
#include "contract/services.h"
#include "shell/event_router.h"
#include "shell/invoke_router.h"
#include "shell/monitor_homes.h"
#include "shell/placement.h"
#include "shell/shell_setup.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QScreen;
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

    // Opens a window; the error text when it cannot (label in use, no screen).
    std::variant<ShellWindow*, QString> openWindow(const WindowOptions& spec);
    ShellWindow* window(const QString& label) const;
    QStringList labels() const;

    // The families of the shell's own commands, and the commands of one family, as its command
    // table lists them.
    static QStringList commandFamilies();
    static QStringList providedCommands(const QString& family);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onInvoke(ShellWindow* window, quint64 generation, const QString& command,
                  const QString& argsJson, int id);
    void onWindowClosed(const QString& label);
    void deliver(const std::vector<Delivery>& to, const QString& event, const QJsonValue& payload);
    // Monitors came, went or changed: parks and brings back windows by their home monitor,
    // refits full-screen windows to their monitor, and tells the pages.
    void watchMonitors();
    void onScreensChanged();
    void watchScreen(QScreen* screen);
    void refitAll();
    QScreen* screenNamed(const QString& name) const;

    // One of the shell's own commands, "plugin:<family>|<name>" (qt_shell_commands.cpp).
    struct Command {
        QString family;
        QString name;
        std::function<void(QtShell& shell, const Invocation& inv)> run;
    };
    static const std::vector<Command>& commands();
    // The commands that arrange a window and change its settings (qt_window_commands.cpp).
    static std::vector<Command> windowCommands();
    // Runs the shell's command `name` of `family`; false when the table has no such command.
    bool runCommand(const QString& family, const QString& name, const Invocation& inv);
    // The "event" argument of an event command; rejects the call when it is missing or empty,
    // or when a page would send one of the shell's own notifications.
    enum class EventUse { Listen, Send };
    static std::optional<QString> eventArg(const Invocation& inv, EventUse use);
    void createWebviewWindow(const Invocation& inv);

    std::vector<ScreenInfo> screens() const;
    std::size_t primaryScreen() const;
    ScreenInfo screenOf(const ShellWindow* window) const;

    const AppContext& context_;
    ShellSetup setup_;
    std::vector<Plugin*> plugins_;
    InvokeRouter router_;
    EventRouter events_;
    QString channelScript_;
    std::unique_ptr<QWebEngineProfile> profile_;
    PageSchemeHandler* schemeHandler_ = nullptr;
    std::vector<QPointer<ShellWindow>> windows_;  // open windows, in opening order
    MonitorHomes homes_;                          // the monitor of each page-opened window
    QTimer* monitorsChanged_ = nullptr;           // gathers a burst of changes into one event
    QTimer* refit_ = nullptr;                     // a second look once the window system settled
};

// Runs the shell until the last window has closed (nullopt) or until it fails (error text).
// The QApplication must exist and the page scheme must have been registered before it was.
std::optional<QString> runShell(const AppContext& context, ShellSetup setup,
                                std::vector<Plugin*> plugins, CommandHandler handler);

}  // namespace vexal::shell
