/*
 * Runs the application from the claim of its data folder to the end of the event loop. runShell
 * names the application, claims the folder, builds QtShell and calls start, which creates the
 * profile and sets up the plugins before it opens a window. A page's call then passes through
 * onInvoke to the router, which knows the command families, the plugins and the application's
 * handler, and the answer goes back to the window that asked. Changes of a window or its document
 * are passed on to the event listeners and the plugins under the window's label.
 */
#include "shell/qt_shell.h"

#include "shell/json_text.h"
#include "shell/once_responder.h"
#include "shell/qt_request_interceptor.h"
#include "shell/qt_scheme.h"
#include "shell/qt_shell_commands.h"
#include "shell/qt_window.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWheelEvent>

namespace vexal::shell {

namespace {

QJsonObject labelPayload(const QString& label) { return {{QStringLiteral("label"), label}}; }

// Equals counts as a zoom key because on many keyboards plus is the shifted equals key, so Ctrl
// and plus can arrive as Ctrl and equals.
bool isZoomKey(int key) {
    return key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Equal || key == Qt::Key_0;
}

}  // namespace

// The parts take references to one another and are built in the order the header declares them:
// commands_ needs windows_, listeners_ and events_ before it. The placing callback of windows_
// reaches monitors_, which is built later, so no window may be opened until the constructor is
// done. setup_.permissions must not be null here.
QtShell::QtShell(const AppContext& context, ShellSetup setup, std::vector<Plugin*> plugins,
                 CommandHandler handler)
    : context_(context),
      setup_(std::move(setup)),
      plugins_(std::move(plugins)),
      windows_({[this](const WindowOptions& spec) { return makeWindow(spec); },
                [this](ShellWindow& w, const WindowOptions& spec) { monitors_.place(w, spec); }}),
      events_(listeners_, windows_),
      monitors_(windows_, events_),
      commands_(shellCommands({windows_,
                               listeners_,
                               events_,
                               {setup_.version, setup_.productName, setup_.identifier},
                               {setup_.origin, setup_.productName}})),
      router_(*setup_.permissions) {
    router_.setAppHandler(std::move(handler));
    for (const QString& family : commands_.families()) {
        // Each handler keeps its own copy of the family name, since the loop variable is gone by
        // the time a command runs.
        router_.addFamily(family, [this, family](const QString& name, const Invocation& inv) {
            return commands_.run(family, name, inv);
        });
    }
    for (Plugin* p : plugins_) router_.addPlugin(p);
    connect(&windows_, &QtWindowRegistry::created, this, [this](const QString& label) {
        events_.sendTo(label, host_event::kWindowCreated, labelPayload(label), kHostSender);
    });
    connect(&windows_, &QtWindowRegistry::closed, this, &QtShell::onWindowClosed);
}

QtShell::~QtShell() {
    qApp->removeEventFilter(this);
    // Pages must go before the profile they belong to.
    windows_.deleteAll();
    // No event loop runs at this point, so pending deleteLater calls are carried out here; a
    // window still waiting for one would otherwise outlive the profile its page uses.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    profile_.reset();
}

std::optional<QString> QtShell::start() {
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channel.open(QIODevice::ReadOnly))
        return QStringLiteral("the web channel script is missing");
    channelScript_ = QString::fromUtf8(channel.readAll());

    if (!setup_.windowIconRgba.isEmpty() && setup_.windowIconSize.isValid()) {
        // This image only borrows the bytes of the setup, so the copy below gives the icon pixels
        // of its own. The buffer must hold four bytes per pixel, which is 4096 for a 32 by 32
        // icon.
        const QImage icon(reinterpret_cast<const uchar*>(setup_.windowIconRgba.constData()),
                          setup_.windowIconSize.width(), setup_.windowIconSize.height(),
                          QImage::Format_RGBA8888);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.copy())));
    }

    // A named profile keeps the pages' ordinary per-user web data, under the folder of the
    // application identifier.
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("pages"));
    const QUrl base = setup_.origin.base();
    schemeHandler_ = new PageSchemeHandler(
        setup_.serve, base.toString(QUrl::RemovePath | QUrl::StripTrailingSlash), profile_.get());
    profile_->installUrlSchemeHandler(base.scheme().toUtf8(), schemeHandler_);
    // Pages reach nothing beyond their own origin.
    profile_->setUrlRequestInterceptor(new RequestInterceptor(setup_.origin, profile_.get()));

    // Installed on the application object, the filter also covers windows that are opened later.
    qApp->installEventFilter(this);
    monitors_.watch();

    // Plugins come before the windows because a page can send commands, and its documentStarted
    // can reach the plugins, as soon as it loads.
    for (Plugin* p : plugins_) p->setup(context_, *this);

    // The first window that fails ends the start-up; those already open are deleted by the
    // destructor when runShell returns.
    for (const WindowOptions& spec : setup_.startupWindows) {
        auto opened = windows_.open(spec);
        if (auto* error = std::get_if<QString>(&opened))
            return QStringLiteral("cannot create window `%1`: %2").arg(spec.label, *error);
    }
    return std::nullopt;
}

QString QtShell::appDataDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString QtShell::appLocalDataDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void QtShell::emitEvent(const QString& event, const QJsonValue& payload) {
    events_.broadcast(event, payload, kHostSender);
}

ShellWindow* QtShell::makeWindow(const WindowOptions& spec) {
    auto* w = new ShellWindow(
        spec, profile_.get(), channelScript_, setup_.recovery, setup_.origin,
        [this](ShellWindow* win, quint64 gen, const QString& command, const QString& argsJson,
               int id) { onInvoke(win, gen, command, argsJson, id); });
    // The new document takes over the label of the old one, so the old one's listeners are dropped
    // first; events would otherwise go to callbacks that went away with it.
    connect(w, &ShellWindow::documentStarted, this, [this](const QString& label, quint64 document) {
        listeners_.dropWindow(label);
        for (Plugin* p : plugins_) p->documentStarted(label, document);
    });
    connect(w, &ShellWindow::rendererGone, this, [this](const QString& label, quint64 document) {
        for (Plugin* p : plugins_) p->documentsGone(label, document);
    });
    connect(w, &ShellWindow::filesDropped, this,
            [this](const QString& label, const QJsonObject& payload) {
                events_.sendTo(label, host_event::kFileDrop, payload, kHostSender);
            });
    return w;
}

// The label's listeners are dropped before the destroyed event goes out, so the event meets no
// listener of the closed window itself.
void QtShell::onWindowClosed(const QString& label, quint64 lastDocument) {
    listeners_.dropWindow(label);
    monitors_.forget(label);
    for (Plugin* p : plugins_) p->documentsGone(label, lastDocument);
    events_.sendTo(label, host_event::kWindowDestroyed, labelPayload(label), kHostSender);
}

void QtShell::onInvoke(ShellWindow* window, quint64 generation, const QString& command,
                       const QString& argsJson, int id) {
    // A command may answer after this method has returned, so the responder is shared and holds
    // the window weakly: an answer for a deleted window is dropped. The generation and id travel
    // back with the answer so that the window can match it to the document and the call it belongs
    // to.
    auto responder = std::make_shared<OnceResponder>(
        [w = QPointer<ShellWindow>(window), generation, id](bool ok, const QJsonValue& value) {
            if (w) w->answer(generation, id, ok, toJsonText(value));
        },
        QStringLiteral("command %1 gave no answer").arg(command));
    const auto args = parseArgs(argsJson);
    if (!args) {
        responder->reject(
            QStringLiteral("invalid arguments of command %1: expected a JSON object").arg(command));
        return;
    }
    const Invocation inv{command, *args, window->label(), responder, generation};
    // Whether the call is local is decided from the page's address at this moment, not from
    // anything the page sends along.
    router_.route(inv, setup_.origin.isLocal(window->page()->url()));
}

void QtShell::bringConsoleForward() {
    const QString label = permissions::mainWindowLabel();
    ShellWindow* console = windows_.find(label);
    if (!console) {
        // Closed while display windows run on: open it again as at start-up.
        for (const WindowOptions& spec : setup_.startupWindows)
            if (spec.label == label) (void)windows_.open(spec);
        return;
    }
    // A parked window is waiting for its missing monitor, so it is left alone instead of being
    // shown elsewhere.
    if (console->isParked()) return;
    // Only the minimized bit is cleared, so a window that was maximized before it was minimized
    // comes back maximized.
    console->setWindowState((console->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    console->show();
    console->raise();
    console->activateWindow();
}

bool QtShell::eventFilter(QObject* watched, QEvent* event) {
    // No zooming: neither Ctrl + wheel nor Ctrl + plus/minus/0 reach a page.
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel) {
        if (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier) return true;
    } else if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        // Qt sends ShortcutOverride ahead of the key press so that the focused widget can claim
        // the key; both have to be stopped.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Other modifiers don't matter: Ctrl with Shift and plus is stopped too, while a plain
        // plus goes through.
        if ((key->modifiers() & Qt::ControlModifier) && isZoomKey(key->key())) return true;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<QString> runShell(const AppContext& context, ShellSetup setup,
                                std::vector<Plugin*> plugins, CommandHandler handler) {
    // Checked first because the QtShell constructor dereferences the table.
    if (!setup.permissions) return QStringLiteral("no permission table");
    // Per-user folders are named by the identifier alone (no organisation folder).
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setOrganizationDomain(QString());
    // The identifier has to be set before writableLocation is called below, since Qt builds the
    // per-user path from it.
    QCoreApplication::setApplicationName(setup.identifier);
    QCoreApplication::setApplicationVersion(setup.version);
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // One copy per user data folder: a second one brings the first one's console forward and
    // ends as if it had run.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString product = setup.productName;
    QtShell* running = nullptr;
    // The callback sees running through a reference, and it stays null until the shell exists, so
    // a call before then does nothing. The claim is declared ahead of the shell and therefore
    // outlives it.
    SingleInstance::Claim claim = SingleInstance::claim(dataDir, [&running] {
        if (running) running->bringConsoleForward();
    });
    if (const auto* other = std::get_if<SingleInstance::OtherCopy>(&claim)) {
        if (other->answered) return std::nullopt;
        return QStringLiteral("%1 is already running for this user (%2) and does not answer: %3")
            .arg(product, dataDir, other->error);
    }
    if (const auto* error = std::get_if<QString>(&claim))
        return QStringLiteral("cannot claim the data folder %1: %2").arg(dataDir, *error);

    QtShell shell(context, std::move(setup), std::move(plugins), std::move(handler));
    running = &shell;
    if (auto error = shell.start()) return error;
    const int status = QApplication::exec();
    if (status != 0) return QStringLiteral("the event loop ended with status %1").arg(status);
    return std::nullopt;
}

}  // namespace vexal::shell
