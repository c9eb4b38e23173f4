// Runs the real shell (offscreen) on a small set of test pages that call the host through the
// bridge, and checks what the pages received: answers, refusals, window notifications and
// events, and the reload of a window whose renderer was killed.
#include "config/app_config.h"
#include "config/page_origin.h"
#include "permissions/permissions.h"
#include "platform/process.h"
#include "platform/sandbox_system.h"
#include "shell/qt_scheme.h"
#include "shell/qt_shell.h"
#include "shell/qt_window.h"
#include "test_support/json_print.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>

using namespace vexal;
using namespace vexal::shell;

namespace {

// A minimal client of the bridge protocol, as every page of the application speaks it.
const char* kClient = R"JS(
function host(onReady) {
  new QWebChannel(qt.webChannelTransport, (ch) => {
    const b = ch.objects.bridge;
    let next = 1;
    const pending = new Map(), handlers = new Map();
    b.response.connect((id, ok, v) => {
      const p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      const value = v === '' ? null : JSON.parse(v);
      ok ? p.res(value) : p.rej(value);
    });
    b.event.connect((h, ev, payload, sender) => { const f = handlers.get(h); if (f) f(ev, JSON.parse(payload), sender); });
    const invoke = (c, a) => new Promise((res, rej) => {
      const id = next++;
      pending.set(id, { res, rej });
      b.invoke(c, JSON.stringify(a || {}), id);
    });
    const settle = (p) => p.then((v) => ({ ok: true, v }), (e) => ({ ok: false, v: e }));
    const report = (name, value) => invoke('report', { name, value });
    onReady({ b, ch, invoke, settle, report, handlers });
  });
}
)JS";

// Each step is awaited, so the reports follow the state the page has just set: the picture asked
// for while minimized comes before `unminimize`, and the three listeners are registered before
// `screen_x` is created, or its "window:created" could pass unheard. Calls wrapped in `settle`
// turn a refusal into a value to report. A bare `await invoke(...)` that is refused throws and
// ends the script, so the later reports would be missing.
const char* kMainPage = R"JS(
host(async ({ b, ch, invoke, settle, report, handlers }) => {
  await report('main.objects', Object.keys(ch.objects));
  await report('main.label', b.label);
  await report('main.minimize', await settle(invoke('plugin:window|minimize', { label: 'main' })));
  await report('main.version', await settle(invoke('plugin:app|version')));
  await report('main.monitors', await settle(invoke('plugin:window|available_monitors')));
  await report('main.destroy', await settle(invoke('plugin:window|destroy', { label: 'main' })));
  await report('main.title', await settle(invoke('plugin:window|set_title', { value: 'Caja 2' })
    .then(() => invoke('plugin:window|title'))));
  await report('main.size', await settle(invoke('plugin:window|set_size', { value: { Logical: { width: 400, height: 300 } } })
    .then(() => invoke('plugin:window|inner_size'))));
  await report('main.badSize', await settle(invoke('plugin:window|set_size', { value: { width: 400, height: 300 } })));
  // Pictures of a window: none while the asking window is minimized, a small one once shown.
  const capture = (args) => settle(invoke('plugin:window|capture_preview', args));
  await report('main.captureMinimized', await capture({ label: 'main', width: 100 }));
  await invoke('plugin:window|unminimize', { label: 'main' });
  await report('main.capture', await capture({ label: 'main', width: 100 }));
  await report('main.captureNoWidth', await capture({ label: 'main' }));
  await report('main.captureNobody', await capture({ label: 'screen_none', width: 100 }));
  await report('main.theme', await settle(invoke('plugin:window|theme')));
  handlers.set(1, (e, p, sender) => report('main.created', { p, sender }));
  handlers.set(2, (e, p, sender) => report('main.destroyed', { p, sender }));
  handlers.set(3, (e, p, sender) => report('main.ping', { p, sender }));
  await invoke('plugin:event|listen', { event: 'window:created', target: 'screen_x', handler: 1 });
  await invoke('plugin:event|listen', { event: 'window:destroyed', target: 'screen_x', handler: 2 });
  await invoke('plugin:event|listen', { event: 'norvik:ping', target: null, handler: 3 });
  // Client-side routing changes the address without a new document: nothing may be lost.
  history.pushState({}, '', '/vexal');
  location.hash = 'route';
  await report('main.create', await settle(invoke('plugin:webview|create_webview_window', {
    options: { label: 'screen_x', url: '/display.html', x: 0, y: 0, width: 800, height: 800,
               decorations: false, fullscreen: true } })));
  await report('main.duplicate', await settle(invoke('plugin:webview|create_webview_window', {
    options: { label: 'screen_x', url: '/display.html' } })));
  // A page of another origin is no window's page.
  await report('main.foreign', await settle(invoke('plugin:webview|create_webview_window', {
    options: { label: 'foreign', url: 'data:text/html,' + encodeURIComponent('<h1>x</h1>') } })));
  await report('main.probe', await settle(invoke('plugin:webview|create_webview_window', {
    options: { label: 'probe', url: '/probe.html' } })));
  await report('main.hang', await settle(invoke('plugin:webview|create_webview_window', {
    options: { label: 'monitor_9', url: '/hang.html' } })));
});
)JS";

// The first question decides which life of the document this is. An answer of false means the
// renderer is about to be killed, so the script stops before reporting anything; the reloaded
// document asks again, gets true and runs through. That keeps every display report single. The
// ping goes out before the window closes itself, and that close is what the main page sees as
// "window:destroyed".
const char* kDisplayPage = R"JS(
host(async ({ b, invoke, settle, report }) => {
  if (!(await invoke('display.ready', { label: b.label }))) return;
  await report('display.minimize', await settle(invoke('plugin:window|minimize', { label: b.label })));
  await report('display.fullscreen', await settle(invoke('plugin:window|is_fullscreen')));
  await report('display.capture', await settle(invoke('plugin:window|capture_preview', { label: 'main', width: 100 })));
  await report('display.windows', await settle(invoke('plugin:window|get_all_windows')));
  await invoke('plugin:event|emit', { event: 'norvik:ping', payload: { from: b.label } });
  await invoke('plugin:window|close', { label: b.label });
});
)JS";

// A window that tries what a page must not: act on the main window, send the host's own
// notifications, leave the application's origin, open a window. It also takes a drop of files.
const char* kProbePage = R"JS(
host(async ({ b, invoke, settle, report, handlers }) => {
  const dropped = new Promise((res) => handlers.set(9, (e, p, sender) => res({ p, sender })));
  await invoke('plugin:event|listen', { event: 'window:file-drop', target: b.label, handler: 9 });
  await report('probe.listenMain', await settle(invoke('plugin:event|listen', { event: 'window:file-drop', target: 'main', handler: 10 })));
  await report('probe.listening', true);
  await report('probe.drop', await dropped);
  await report('probe.closeMain', await settle(invoke('plugin:window|close', { label: 'main' })));
  await report('probe.maximizeMain', await settle(invoke('plugin:window|internal_toggle_maximize', { label: 'main' })));
  await report('probe.forge', await settle(invoke('plugin:event|emit', { event: 'window:created', payload: { label: 'screen_x' } })));
  const before = location.href;
  window.open('https://evil.invalid/');
  location.href = 'https://evil.invalid/';
  setTimeout(async () => {
    await report('probe.stayed', location.href === before);
  }, 1500);
});
)JS";

// Hangs its renderer once, when the test says so; after the recovery it reports back.
const char* kHangPage = R"JS(
host(async ({ invoke, report }) => {
  if (await invoke('hang.ready')) { for (;;) {} }
  await report('hang.back', true);
});
)JS";

// The client goes in front of the script because the script calls `host()` at once. The page loads
// no script for `QWebChannel` itself, so the shell has to have that in place before this code
// runs. The leading QByteArray makes each `+` a concatenation; two plain `const char*` could not
// be added.
QByteArray page(const char* script) {
    return QByteArray("<!doctype html><html><body><script>") + kClient + script +
           "</script></body></html>";
}

// Windows are looked up by label on each use and no pointer is kept, since windows open and close
// during the run. The result is null when no open window has the label. The command handler uses
// it directly where the calling page belongs to the window it looks for.
ShellWindow* findWindow(const QString& label) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<ShellWindow*>(w); s && s->label() == label) return s;
    return nullptr;
}

// Drags `mime` onto the probe window and drops it there, as another program would.
void dragAndDrop(const QMimeData& mime) {
    ShellWindow* w = findWindow("probe");
    // The second drop comes from a timer, so the window is looked up again and may be missing.
    // Without a drop the probe page waits on its promise and `probe.stayed` does not arrive, which
    // ends the run through the timeout.
    if (!w) return;
    // The desktop delivers a drop to the innermost widget at the point that accepts drops.
    QWidget* site = w->childAt(30, 40);
    while (site && site != w && !site->acceptDrops()) site = site->parentWidget();
    // `childAt` gives null where no child covers the point; the window itself then receives the
    // events.
    if (!site) site = w;
    // Drag events carry coordinates of the widget that receives them, so the window's point (30,
    // 40) is mapped into `site`. The page is expected to be told (30, 40) again, whichever child
    // took the drop.
    const QPoint at = site->mapFrom(w, QPoint(30, 40));
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    // The order enter, move, drop is the one a real drag produces, and a widget decides on the
    // enter event whether it takes the drag. `sendEvent` returns after the event is handled, so
    // the events and the mime data they point to can live on the stack.
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &move);
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &drop);
}

// A link dropped from a browser (it must not replace the page), then a file from a file manager
// (reported to the page).
void dropLinkThenFile() {
    QMimeData link;
    link.setUrls({QUrl("https://evil.invalid/")});
    link.setText("https://evil.invalid/");
    dragAndDrop(link);
    // The pause gives a navigation to the link time to show before the file follows. The page's
    // promise settles on the first "window:file-drop" it hears, so a link reported as a dropped
    // file would appear in `probe.drop` in place of the PDF's path. The file's mime data is
    // created inside the lambda because `link` is gone by then.
    QTimer::singleShot(500, [] {
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile("/tmp/tabla de pagos.pdf")});
        dragAndDrop(file);
    });
}

// Passes an expected value through JSON text, as the values sent by a page have been, so both
// sides of a comparison hold their numbers in the form the parser gives them. The array is a
// wrapper: a QJsonDocument has to have an array or an object at its top.
QJsonValue roundTrip(const QJsonValue& v) {
    return QJsonDocument::fromJson(QJsonDocument(QJsonArray{v}).toJson()).array().at(0);
}

}  // namespace

// Looks at the setup alone and opens no window. The later run uses the same configuration but
// replaces the page source and the recovery times.
TEST(ShellSetup, MainWindowComesFromTheConfiguration) {
    AppContext context{
        config::makeAppConfig(), permissions::buildPermissionTable("norvik.bet"), nullptr, {}};
    const ShellSetup s = setupFromContext(context);
    ASSERT_EQ(s.startupWindows.size(), 1u);
    const WindowOptions& w = s.startupWindows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Norvik Vexal");
    EXPECT_EQ(w.defaultLogicalSize, QSize(500, 600));
    EXPECT_EQ(w.physicalPosition, std::nullopt);  // centred
    EXPECT_FALSE(w.decorations);
    EXPECT_EQ(w.background, Background::Transparent);
    EXPECT_TRUE(w.focus);
    EXPECT_EQ(w.url.scheme(), "vexal");
    EXPECT_EQ(w.url.host(), "localhost");
    EXPECT_TRUE(s.origin.isLocal(w.url));
    EXPECT_EQ(s.version, "0.1.1");
    EXPECT_EQ(s.productName, "Norvik Vexal");
}

TEST(ShellRun, PagesTalkToTheHostThroughTheBridge) {
    AppContext context{
        config::makeAppConfig(), permissions::buildPermissionTable("norvik.bet"), nullptr, {}};
    ShellSetup setup = setupFromContext(context);
    // Stands in for the application's files. The address is reduced to its path, so a query does
    // not matter, and a path that matches none of the three names gets the main page, which covers
    // the start address of the main window.
    setup.serve = [](const QString& url, const QString&) {
        const QString path = QUrl(url).path();
        if (path == "/display.html") return PageReply{200, page(kDisplayPage), "text/html"};
        if (path == "/hang.html") return PageReply{200, page(kHangPage), "text/html"};
        if (path == "/probe.html") return PageReply{200, page(kProbePage), "text/html"};
        return PageReply{200, page(kMainPage), "text/html"};
    };

    // Quick hang detection, so the test sees a hung page come back within seconds.
    setup.recovery.probeIntervalMs = 300;
    setup.recovery.hangLimitMs = 1500;

    // A multimap keeps repeated reports under one name. A page that ran twice, or an event
    // delivered twice, then shows as a count of 2 in `one` below; a plain map would hide it.
    std::multimap<QString, QJsonValue> reports;
    // The display page and the hanging page ask their question once per load, so these count
    // loads: 1 for an undisturbed page, 2 for one that was brought back.
    int displayReady = 0, hangReady = 0;
    bool killed = false, hung = false;
    // A renderer that serves no other window of the test.
    const auto ownRenderer = [](const QString& label) {
        // Chromium may let several pages of one site share a renderer process. Killing or hanging
        // a shared one would take the other windows' scripts along and lose their reports, so the
        // caller skips that part of the test when the process is shared. A process id of zero or
        // less names no running renderer and counts as not its own.
        const qint64 pid = findWindow(label)->page()->renderProcessPid();
        if (pid <= 0) return false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<ShellWindow*>(w);
                s && s->label() != label && s->page()->renderProcessPid() == pid)
                return false;
        return true;
    };
    bool timedOut = false;
    // These three reports mark the ends of the scripts that run beside the main page:
    // `main.destroyed` follows the display closing itself, `probe.stayed` is the probe's last line
    // and `hang.back` the hanging page's. They can come in any order, so the check runs after each
    // report. The close is queued, so the command being handled returns before its window goes.
    const auto finishWhenDone = [&] {
        if (reports.count("main.destroyed") && reports.count("probe.stayed") &&
            reports.count("hang.back"))
            QTimer::singleShot(0, [] { QApplication::closeAllWindows(); });
    };
    // Answers the commands that exist only for this test and returns true for them; false says the
    // command is not one of them. It captures the locals by reference, which holds because
    // `runShell` returns before they go out of scope.
    CommandHandler handler = [&](const Invocation& inv) {
        if (inv.command == "report") {
            reports.emplace(inv.args["name"].toString(), inv.args["value"]);
            // The pages await each report, so a script goes on only after this answer. It is given
            // before a window is closed below.
            inv.responder->resolve(QJsonValue());
            if (inv.args["name"] == "probe.stayed") findWindow("probe")->close();
            // The page sends `probe.listening` after its listen call has been accepted, so the
            // drop finds a registered handler. The zero timer lets this command finish before the
            // drag events are sent.
            if (inv.args["name"] == "probe.listening")
                QTimer::singleShot(0, [] { dropLinkThenFile(); });
            if (inv.args["name"] == "hang.back") findWindow("monitor_9")->close();
            finishWhenDone();
            return true;
        }
        if (inv.command == "display.ready") {
            ++displayReady;
            // Kill the display's renderer once, unless it also renders another window.
            if (!killed && ownRenderer("screen_x")) {
                // Set before the kill, so the reloaded page takes the other branch and gets true.
                // The first load gets false beforehand: should its renderer live a moment longer,
                // the script has already been told to stop and sends no report that would later
                // come twice.
                killed = true;
                inv.responder->resolve(false);
                killProcess(findWindow("screen_x")->page()->renderProcessPid());
            } else {
                inv.responder->resolve(true);
            }
            return true;
        }
        if (inv.command == "hang.ready") {
            ++hangReady;
            // Only the first load may hang. Load 1 makes the count 1 and, with a renderer of its
            // own, gets true and loops; once the shell brings the page back, load 2 makes the
            // count 2, gets false and reports `hang.back`. `hung` keeps the first decision for the
            // check after the run.
            const bool hangNow = hangReady == 1 && ownRenderer("monitor_9");
            if (hangReady == 1) hung = hangNow;
            inv.responder->resolve(hangNow);
            return true;
        }
        return false;
    };
    // `runShell` returns when the windows are gone, so a single missing report would keep the test
    // running for ever. After 40 seconds the windows are closed anyway; the checks below then
    // still run and show which reports are missing.
    QTimer::singleShot(40000, [&] {
        timedOut = true;
        QApplication::closeAllWindows();
    });

    // Blocks for the whole run, so everything below reads finished results. An empty optional
    // means the shell ran and ended normally, otherwise it holds the error text.
    const auto result = runShell(context, std::move(setup), {}, handler);
    ASSERT_EQ(result, std::nullopt) << result->toStdString();
    EXPECT_FALSE(timedOut);

    // A missing report fails the count and then yields a null value, so the remaining checks still
    // run instead of stopping at the first gap.
    const auto one = [&](const char* name) {
        EXPECT_EQ(reports.count(name), 1u) << name;
        const auto it = reports.find(name);
        return it == reports.end() ? QJsonValue() : it->second;
    };
    // `ok` and `refused` build the two shapes that `settle` gives in the page, so a whole answer,
    // outcome and value together, is compared at once.
    const auto ok = [](const QJsonValue& v) { return QJsonObject{{"ok", true}, {"v", v}}; };
    const auto refused = [](const char* text) { return QJsonObject{{"ok", false}, {"v", text}}; };

    EXPECT_EQ(one("main.objects"), QJsonArray{"bridge"});
    EXPECT_EQ(one("main.label"), "main");
    EXPECT_EQ(one("main.minimize"), ok(QJsonValue::Null));
    EXPECT_EQ(one("main.version"), ok("0.1.1"));
    // These are the values of the offscreen platform's single screen. With another platform chosen
    // through QT_QPA_PLATFORM the list would describe that platform's monitors, and this check
    // would not hold.
    EXPECT_EQ(one("main.monitors"), ok(QJsonArray{roundTrip(QJsonObject{
                                        {"name", ""},
                                        {"scaleFactor", 1},
                                        {"position", QJsonObject{{"x", 0}, {"y", 0}}},
                                        {"size", QJsonObject{{"width", 800}, {"height", 800}}}})}));
    EXPECT_EQ(one("main.destroy"), refused("Command plugin:window|destroy not allowed by ACL"));
    // Window settings the main window may change.
    EXPECT_EQ(one("main.title"), ok("Caja 2"));
    // The page asked for 400 x 300 logical pixels. At this screen's scale factor of 1 logical and
    // device pixels are equal, so the same numbers come back.
    EXPECT_EQ(one("main.size"), ok(QJsonObject{{"width", 400}, {"height", 300}}));
    EXPECT_EQ(one("main.badSize"),
              refused("argument \"value\" of command \"plugin:window|set_size\": expected a "
                      "Logical or Physical size"));
    // Having no picture is a normal answer with a null value, not a refusal.
    EXPECT_EQ(one("main.captureMinimized"), ok(QJsonValue::Null));
    // If the capture was refused, `v` holds the refusal text; the prefix check then fails and
    // prints its first 40 characters. For a picture of another format the same cut keeps the
    // encoded data out of the log.
    const QString picture = one("main.capture")["v"].toString();
    const QString prefix = "data:image/jpeg;base64,";
    ASSERT_TRUE(picture.startsWith(prefix)) << picture.left(40).toStdString();
    QImage decoded;
    ASSERT_TRUE(
        decoded.loadFromData(QByteArray::fromBase64(picture.mid(prefix.size()).toLatin1())));
    // The height follows the window's proportions: 300 * 100 / 400 = 75.
    EXPECT_EQ(decoded.size(), QSize(100, 75)) << "the 400 x 300 window at 100 px wide";
    EXPECT_EQ(one("main.captureNoWidth"),
              refused("argument \"width\" of command \"plugin:window|capture_preview\": expected "
                      "a number"));
    EXPECT_EQ(one("main.captureNobody"), refused("window `screen_none` not found"));
    const QString theme = one("main.theme")["v"].toString();
    EXPECT_TRUE(theme == "dark" || theme == "light") << theme.toStdString();
    EXPECT_EQ(one("main.create"), ok(QJsonValue::Null));
    EXPECT_EQ(one("main.duplicate"), refused("a window with label `screen_x` already exists"));
    // Each event comes with its sender as the host knows it: the window whose page sent it, or
    // the empty label for the host's own notifications.
    const auto from = [](const QJsonValue& p, const char* sender) {
        return QJsonObject{{"p", p}, {"sender", sender}};
    };
    EXPECT_EQ(one("main.created"), from(QJsonObject{{"label", "screen_x"}}, ""));
    EXPECT_EQ(one("main.ping"), from(QJsonObject{{"from", "screen_x"}}, "screen_x"));
    EXPECT_EQ(one("main.destroyed"), from(QJsonObject{{"label", "screen_x"}}, ""));
    EXPECT_EQ(one("main.foreign"),
              refused("argument \"options.url\" of command "
                      "\"plugin:webview|create_webview_window\": expected a page of the "
                      "application's own origin"));
    EXPECT_EQ(one("main.probe"), ok(QJsonValue::Null));
    EXPECT_EQ(one("main.hang"), ok(QJsonValue::Null));

    // A killed display has loaded twice: the first load was told to stop, the second ran the
    // script. If its renderer was shared, nothing was killed and one load is right.
    EXPECT_EQ(displayReady, killed ? 2 : 1) << "the killed display came back by itself";
    if (!killed) std::printf("note: the display shared a renderer; no crash recovery checked\n");
    EXPECT_EQ(hangReady, hung ? 2 : 1) << "the hung page came back by itself";
    if (!hung) std::printf("note: the hanging page shared a renderer; no hang recovery checked\n");
    // Expected with or without a hang, since the page reports only on a load that was told not to
    // loop.
    EXPECT_EQ(one("hang.back"), true);
    EXPECT_EQ(one("display.minimize"),
              refused("Command plugin:window|minimize not allowed by ACL"));
    // The main page created the display with `fullscreen: true`, and the window keeps that state
    // when its renderer was replaced in between.
    EXPECT_EQ(one("display.fullscreen"), ok(true));
    // A display may not look at other windows.
    EXPECT_EQ(one("display.capture"),
              refused("Command plugin:window|capture_preview not allowed by ACL"));
    // Checked for the two windows that must be there, not for an exact list: the probe and
    // `monitor_9` open at about the same time and may or may not be included.
    const QJsonArray windows = one("display.windows")["v"].toArray();
    EXPECT_TRUE(windows.contains("main") && windows.contains("screen_x"))
        << QJsonDocument(windows).toJson().constData();

    // A window other than the main window acts only on itself; the host's notifications are
    // the host's. The forged "window:created" would have reached the main window's listener
    // ("main.created" above is the real one, once).
    const auto mayNot = [](const char* command) {
        return QJsonObject{
            {"ok", false},
            {"v", QString("argument \"label\" of command \"%1\": window `probe` may act only on "
                          "itself")
                      .arg(command)}};
    };
    EXPECT_EQ(one("probe.closeMain"), mayNot("plugin:window|close"));
    EXPECT_EQ(one("probe.maximizeMain"), mayNot("plugin:window|internal_toggle_maximize"));
    EXPECT_EQ(one("probe.forge"),
              refused("argument \"event\" of command \"plugin:event|emit\": `window:created` is "
                      "sent by the host only"));
    // Neither a script nor window.open took the page away from the application's origin.
    EXPECT_EQ(one("probe.stayed"), true);
    // The dropped file reached the window's listener, in device pixels of the window.
    EXPECT_EQ(one("probe.drop"), from(QJsonObject{{"paths", QJsonArray{"/tmp/tabla de pagos.pdf"}},
                                                  {"position", QJsonObject{{"x", 30}, {"y", 40}}}},
                                      ""));
    // What is sent to the main window is not for another window's ears.
    EXPECT_EQ(one("probe.listenMain"),
              refused("argument \"target\" of command \"plugin:event|listen\": window `probe` "
                      "may listen only on its own label"));
}

int main(int argc, char** argv) {
    // Offscreen unless the caller says otherwise, with the renderers' sandbox on as at a venue,
    // which Chromium refuses to root (ctest starts this test as an ordinary account); private
    // runtime and data folders so the test leaves nothing behind.
    if (vexal::probeSandboxSystem().runningAsRoot) {
        std::fprintf(stderr, "run this test as an ordinary user (scripts/app-user.sh exec %s)\n",
                     argv[0]);
        return 1;
    }
    // The environment has to be complete before QApplication is constructed: Qt chooses its
    // platform there, and the browser's child processes inherit what is set by then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application object and so destroyed after it; the folders are removed
    // once the application no longer uses them.
    QTemporaryDir runtime, data;
    // A runtime folder is expected to be open to its owner alone, mode 0700.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());

    // Qt WebEngine takes custom schemes only before it starts, so the registration comes ahead of
    // the application object. The attribute for shared OpenGL contexts must also be set before
    // that.
    registerPageScheme(config::PageOrigin::scheme().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
