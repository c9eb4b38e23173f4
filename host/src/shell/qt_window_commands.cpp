// The "window" family's questions: the monitors, and what a window is like now.
#include "shell/qt_window_commands.h"

#include "contract/args.h"
#include "shell/dimension_arg.h"
#include "shell/qt_command_kit.h"
#include "shell/qt_screens.h"
#include "shell/qt_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPalette>
#include <QStyleHints>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kFamily = u"window"_s;

// Dark or light, as the desktop's colour scheme says (the window's palette before Qt 6.5).
QString themeOf(const ShellWindow& w) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // A platform that reports no preference gives Unknown, which leaves the switch and falls
    // through to the palette test below.
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return u"dark"_s;
    case Qt::ColorScheme::Light:
        return u"light"_s;
    default:
        break;
    }
#endif
    // Lightness runs from 0 to 255 and is split in the middle: a window colour of #202020 has
    // lightness 32 and gives dark, #f0f0f0 has 240 and gives light. A window opened with the black
    // background has black in its palette, so it counts as dark here.
    return w.palette().color(QPalette::Window).lightness() < 128 ? u"dark"_s : u"light"_s;
}

void monitorFromPoint(const Invocation& inv) {
    // A point of the monitor records: whole physical pixels.
    const auto x = physicalPixel(inv.args.value("x"_L1));
    const auto y = physicalPixel(inv.args.value("y"_L1));
    if (!x || !y) {
        // Names the first argument that failed: "y" only if x was good, so "x" when both are bad.
        inv.responder->reject(argumentError(inv.command, QLatin1StringView(x ? "y" : "x"),
                                            u"expected a whole number of pixels"_s));
        return;
    }
    const auto all = currentScreens();
    const auto i = screenAt(all, QPoint(*x, *y));
    // A point on none of the monitors is not an error; the answer is null.
    inv.responder->resolve(i ? QJsonValue(monitorRecord(all[*i])) : QJsonValue());
}

// Qt gives the cursor in logical coordinates, so the monitor holding it must be found before they
// can be converted to physical ones.
void cursorPosition(const Invocation& inv) {
    const QPoint logical = QCursor::pos();
    const auto all = currentScreens();
    // The primary monitor is the fallback when no geometry contains the cursor. The loop does not
    // stop at a match, so the last one wins if several contain the point.
    std::size_t at = primaryScreenIndex();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].geometry.contains(logical)) at = i;
    // With no monitors `at` must not be used as an index, so the logical point is answered
    // unconverted.
    inv.responder->resolve(all.empty() ? pointJson(logical)
                                       : pointJson(toPhysical(all[at], logical)));
}

}  // namespace

void addWindowCommands(CommandTable& table, const WindowRegistry& windows) {
    addMonitorQuestions(table, windows);
    addWindowQuestions(table, windows);
    addWindowActions(table, windows);
    addWindowSettings(table, windows);
    addWindowPreview(table, windows);
}

void addMonitorQuestions(CommandTable& table, const WindowRegistry& windows) {
    // The registry is captured by reference and must outlive the table's use of this command.
    // Labels are read at each call, so the list is current.
    table.add(kFamily, u"get_all_windows"_s, [&windows](const Invocation& inv) {
        inv.responder->resolve(QJsonArray::fromStringList(windows.labels()));
    });
    table.add(kFamily, u"available_monitors"_s, [](const Invocation& inv) {
        QJsonArray list;
        for (const ScreenInfo& screen : currentScreens()) list.append(monitorRecord(screen));
        inv.responder->resolve(list);
    });
    table.add(kFamily, u"primary_monitor"_s, [](const Invocation& inv) {
        const auto all = currentScreens();
        // The emptiness check must come before the indexing; without monitors the answer is null.
        inv.responder->resolve(all.empty() ? QJsonValue()
                                           : QJsonValue(monitorRecord(all[primaryScreenIndex()])));
    });
    table.add(kFamily, u"monitor_from_point"_s, &monitorFromPoint);
    table.add(kFamily, u"cursor_position"_s, &cursorPosition);
}

void addWindowQuestions(CommandTable& table, const WindowRegistry& windows) {
    // A getter only returns its value and leaves the responder alone; query() turns it into a
    // command for a window.
    const auto ask = [&](const QString& name, std::function<QJsonValue(ShellWindow&)> get) {
        table.add(kFamily, name, query(windows, std::move(get)));
    };
    ask(u"current_monitor"_s, [](ShellWindow& w) -> QJsonValue {
        // A parked window is on no monitor (its own is away).
        if (w.isParked()) return QJsonValue::Null;
        return monitorRecord(screenInfoOf(w));
    });
    ask(u"scale_factor"_s, [](ShellWindow& w) -> QJsonValue { return w.devicePixelRatioF(); });
    // The corner of the web view itself, without the frame. Qt gives it in logical units, so it is
    // converted on the window's own monitor.
    ask(u"inner_position"_s, [](ShellWindow& w) -> QJsonValue {
        return pointJson(toPhysical(screenInfoOf(w), w.mapToGlobal(QPoint(0, 0))));
    });
    // frameGeometry() includes the window manager's frame, so this differs from inner_position by
    // the left border and title bar; for a frameless window the two agree.
    ask(u"outer_position"_s, [](ShellWindow& w) -> QJsonValue {
        return pointJson(toPhysical(screenInfoOf(w), w.frameGeometry().topLeft()));
    });
    ask(u"inner_size"_s, [](ShellWindow& w) -> QJsonValue {
        return sizeJson(scaled(w.size(), w.devicePixelRatioF()));
    });
    ask(u"outer_size"_s, [](ShellWindow& w) -> QJsonValue {
        return sizeJson(scaled(w.frameGeometry().size(), w.devicePixelRatioF()));
    });
    ask(u"title"_s, [](ShellWindow& w) -> QJsonValue { return w.windowTitle(); });
    ask(u"theme"_s, [](ShellWindow& w) -> QJsonValue { return themeOf(w); });
    ask(u"is_fullscreen"_s, [](ShellWindow& w) -> QJsonValue { return w.isFullScreen(); });
    ask(u"is_minimized"_s, [](ShellWindow& w) -> QJsonValue { return w.isMinimized(); });
    ask(u"is_maximized"_s, [](ShellWindow& w) -> QJsonValue { return w.isMaximized(); });
    ask(u"is_focused"_s, [](ShellWindow& w) -> QJsonValue { return w.isActiveWindow(); });
    ask(u"is_decorated"_s, [](ShellWindow& w) -> QJsonValue {
        return !w.windowFlags().testFlag(Qt::FramelessWindowHint);
    });
    // Read from the size bounds, not from resizable_. setResizable(false) fixes the size, so at
    // 800x600 both bounds are 800x600 and the answer is false; setResizable(true) spreads them to
    // 0x0 and QWIDGETSIZE_MAX. Equal bounds set by set_min_size and set_max_size also give false.
    ask(u"is_resizable"_s,
        [](ShellWindow& w) -> QJsonValue { return w.minimumSize() != w.maximumSize(); });
    // Qt counts a minimized window as visible; a hidden or parked one is not.
    ask(u"is_visible"_s, [](ShellWindow& w) -> QJsonValue { return w.isVisible(); });
    ask(u"is_always_on_top"_s, [](ShellWindow& w) -> QJsonValue {
        return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    // Every shell window is maximizable, minimizable, closable and enabled.
    for (const QString& name :
         {u"is_maximizable"_s, u"is_minimizable"_s, u"is_closable"_s, u"is_enabled"_s})
        ask(name, [](ShellWindow&) -> QJsonValue { return true; });
}

}  // namespace vexal::shell
