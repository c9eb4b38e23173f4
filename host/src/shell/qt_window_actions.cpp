// The "window" family's commands that arrange a window and change its settings.
#include "contract/args.h"
#include "shell/dimension_arg.h"
#include "shell/qt_command_kit.h"
#include "shell/qt_screens.h"
#include "shell/qt_window.h"
#include "shell/qt_window_commands.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWindow>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kFamily = u"window"_s;

// A command without arguments that does `act` to its window.
CommandTable::Run acting(const WindowRegistry& windows, void (*act)(ShellWindow&)) {
    // `act` is a plain function pointer, so the lambdas passed in must capture nothing. The
    // command resolves with null as soon as `act` returns: the caller learns that the request was
    // made, not that the window system has carried it out.
    return onWindow(windows, [act](ShellWindow& w, const Invocation& inv) {
        act(w);
        inv.responder->resolve(QJsonValue());
    });
}

// A command whose "value" is a boolean, given to `set`.
CommandTable::Run settingBool(const WindowRegistry& windows, void (*set)(ShellWindow&, bool)) {
    // The setter runs only when boolArg finds a value; otherwise the command is rejected by
    // argument name and the window stays as it was.
    return onWindow(windows, [set](ShellWindow& w, const Invocation& inv) {
        const auto value = boolArg(inv.args, "value"_L1);
        if (!value) {
            inv.responder->reject(argumentError(inv.command, "value"_L1, u"expected a boolean"_s));
            return;
        }
        set(w, *value);
        inv.responder->resolve(QJsonValue());
    });
}

// A command whose "value" is a size, or null where `nullable` (no bound), given to `set`.
CommandTable::Run settingSize(const WindowRegistry& windows,
                              void (*set)(ShellWindow&, std::optional<QSize>), bool nullable) {
    // `nullable` decides both whether null is accepted and what the error text offers. With it
    // false, `set` is never called with an empty optional, and a setter may dereference its
    // argument on the strength of that.
    return onWindow(windows, [set, nullable](ShellWindow& w, const Invocation& inv) {
        const QJsonValue raw = inv.args.value("value"_L1);
        // A missing "value" reads as undefined, which isNull() does not match, so leaving the
        // argument out does not lift a bound; it goes on to readSizeArg like other input.
        if (nullable && raw.isNull()) {
            set(w, std::nullopt);
            inv.responder->resolve(QJsonValue());
            return;
        }
        const auto size = readSizeArg(raw);
        if (!size) {
            inv.responder->reject(
                argumentError(inv.command, "value"_L1,
                              nullable ? u"expected a Logical or Physical size, or null"_s
                                       : u"expected a Logical or Physical size"_s));
            return;
        }
        set(w, logicalSize(*size, w.devicePixelRatioF()));
        inv.responder->resolve(QJsonValue());
    });
}

// The window system carries out the move itself; this only starts it. There is no handle before
// the native window exists, and startSystemMove() returns false where the platform has no such
// operation, so both cases end in the same rejection.
void startDragging(ShellWindow& w, const Invocation& inv) {
    QWindow* handle = w.windowHandle();
    if (handle && handle->startSystemMove())
        inv.responder->resolve(QJsonValue());
    else
        inv.responder->reject(
            QStringLiteral("the window system cannot move window `%1`").arg(w.label()));
}

// Centres the whole frame, because QWidget::move() places the frame's corner and not the inner
// area's. The available geometry leaves out panels and taskbars where the platform reports them.
// An 800x600 frame on an available area of 1920x1040 at (0, 0) goes to (560, 220). Without a
// screen the window stays put and the command still resolves.
void center(ShellWindow& w) {
    if (const QScreen* screen = w.screen()) {
        QRect frame = w.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w.move(frame.topLeft());
    }
}

void setTitle(ShellWindow& w, const Invocation& inv) {
    const auto title = stringArg(inv.args, "value"_L1);
    if (!title) {
        inv.responder->reject(argumentError(inv.command, "value"_L1, u"expected a string"_s));
        return;
    }
    w.setWindowTitle(*title);
    inv.responder->resolve(QJsonValue());
}

void setPosition(ShellWindow& w, const Invocation& inv) {
    const auto at = readPositionArg(inv.args.value("value"_L1));
    if (!at) {
        inv.responder->reject(
            argumentError(inv.command, "value"_L1, u"expected a Logical or Physical position"_s));
        return;
    }
    // Rounded to whole pixels first, since the monitor lookup and move() both work on whole
    // points.
    const QPoint point = at->position.toPoint();
    if (at->physical) {
        // Physical desktop coordinates: convert on the monitor that holds the point.
        const auto all = currentScreens();
        // A point that lies on no monitor has no scale to convert with, so it is passed to move()
        // as it came.
        const auto i = screenAt(all, point);
        w.move(i ? toLogical(all[*i], point) : point);
    } else {
        w.move(point);
    }
    inv.responder->resolve(QJsonValue());
}

void setCursorPosition(ShellWindow& w, const Invocation& inv) {
    // Relative to the window's inner area.
    const auto at = readPositionArg(inv.args.value("position"_L1));
    if (!at) {
        inv.responder->reject(argumentError(inv.command, "position"_L1,
                                            u"expected a Logical or Physical position"_s));
        return;
    }
    // Only a physical position is divided by the window's pixel ratio, as mapToGlobal() takes
    // logical units. At ratio 1.5, physical (300, 150) becomes (200, 100); with the inner area's
    // corner at (50, 40) the cursor lands on (250, 140).
    const double by = at->physical ? w.devicePixelRatioF() : 1.0;
    QCursor::setPos(w.mapToGlobal((at->position / by).toPoint()));
    inv.responder->resolve(QJsonValue());
}

}  // namespace

void addWindowActions(CommandTable& table, const WindowRegistry& windows) {
    table.add(kFamily, u"close"_s, onWindow(windows, [](ShellWindow& w, const Invocation& inv) {
                  // Answer first: the caller may be the window that closes.
                  inv.responder->resolve(QJsonValue());
                  // The close is queued, so it runs on a later turn of the event loop. Closing at
                  // once would set closed_, after which ShellWindow::answer drops whatever is
                  // still to be delivered. With the window as context object, the call is
                  // discarded if the window is deleted first.
                  QMetaObject::invokeMethod(&w, &QWidget::close, Qt::QueuedConnection);
              }));
    table.add(kFamily, u"start_dragging"_s, onWindow(windows, &startDragging));
    table.add(kFamily, u"request_user_attention"_s,
              onWindow(windows, [](ShellWindow& w, const Invocation& inv) {
                  // null withdraws the request; any kind asks until the window is activated.
                  if (!inv.args.value("value"_L1).isNull()) QApplication::alert(&w);
                  inv.responder->resolve(QJsonValue());
              }));
    // Captures by reference, which is fine only because the helper is used within this call; what
    // the table keeps is made by acting() from the function pointer.
    const auto act = [&](const QString& name, void (*what)(ShellWindow&)) {
        table.add(kFamily, name, acting(windows, what));
    };
    act(u"minimize"_s, [](ShellWindow& w) { w.showMinimized(); });
    act(u"internal_toggle_maximize"_s, [](ShellWindow& w) { w.toggleMaximized(); });
    // While the window is parked, ShellWindow::setVisible ignores the request, yet the command
    // still resolves.
    act(u"show"_s, [](ShellWindow& w) { w.show(); });
    act(u"hide"_s, [](ShellWindow& w) { w.hide(); });
    // On a parked window only the state changes; unparkOn reads that state later and shows the
    // window maximized.
    act(u"maximize"_s, [](ShellWindow& w) { w.showMaximized(); });
    // showNormal() also ends full screen and shows a hidden window, so it is called only when
    // there is a maximized state to undo.
    act(u"unmaximize"_s, [](ShellWindow& w) {
        if (w.isMaximized()) w.showNormal();
    });
    // Guarded for the same reason: a full-screen or hidden window that is not minimized must not
    // be changed by this.
    act(u"unminimize"_s, [](ShellWindow& w) {
        if (w.isMinimized()) w.showNormal();
    });
    // raise() changes only the stacking order and activateWindow() asks for the keyboard focus, so
    // both are needed. The window system may decline the activation.
    act(u"set_focus"_s, [](ShellWindow& w) {
        w.raise();
        w.activateWindow();
    });
    act(u"center"_s, &center);
}

void addWindowSettings(CommandTable& table, const WindowRegistry& windows) {
    table.add(kFamily, u"set_title"_s, onWindow(windows, &setTitle));
    table.add(kFamily, u"set_position"_s, onWindow(windows, &setPosition));
    table.add(kFamily, u"set_cursor_position"_s, onWindow(windows, &setCursorPosition));
    // Passing false for `nullable` is what makes the unchecked `*s` valid; allowing null here
    // would need a check in the setter.
    table.add(kFamily, u"set_size"_s,
              settingSize(
                  windows, [](ShellWindow& w, std::optional<QSize> s) { w.resize(*s); }, false));
    table.add(kFamily, u"set_min_size"_s,
              settingSize(
                  windows,
                  [](ShellWindow& w, std::optional<QSize> s) {
                      // Null lifts the bound: 0x0 is Qt's way of saying there is no minimum.
                      w.setMinimumSize(s.value_or(QSize(0, 0)));
                  },
                  true));
    table.add(kFamily, u"set_max_size"_s,
              settingSize(
                  windows,
                  [](ShellWindow& w, std::optional<QSize> s) {
                      // QWIDGETSIZE_MAX is Qt's default maximum, so null puts the window back to
                      // having no upper bound.
                      w.setMaximumSize(s.value_or(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
                  },
                  true));
    const auto flag = [&](const QString& name, void (*set)(ShellWindow&, bool)) {
        table.add(kFamily, name, settingBool(windows, set));
    };
    flag(u"set_fullscreen"_s, [](ShellWindow& w, bool on) { w.setFullscreen(on); });
    flag(u"set_resizable"_s, [](ShellWindow& w, bool on) { w.setResizable(on); });
    // The sense is inverted, because the Qt flag stands for the absence of a frame: true clears
    // FramelessWindowHint and false sets it.
    flag(u"set_decorations"_s,
         [](ShellWindow& w, bool on) { w.setWindowTypeFlag(Qt::FramelessWindowHint, !on); });
    flag(u"set_always_on_top"_s,
         [](ShellWindow& w, bool on) { w.setWindowTypeFlag(Qt::WindowStaysOnTopHint, on); });
    // With the flag set, mouse input passes through to whatever lies beneath the window.
    flag(u"set_ignore_cursor_events"_s,
         [](ShellWindow& w, bool on) { w.setWindowTypeFlag(Qt::WindowTransparentForInput, on); });
}

}  // namespace vexal::shell
