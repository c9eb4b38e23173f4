// The shell's commands that arrange a window, change its settings and take a small picture of
// its content ("window" family), kept apart from the questions and the event commands in
// qt_shell_commands.cpp.
#include "contract/args.h"
#include "shell/dimension_arg.h"
#include "shell/preview_picture.h"
#include "shell/qt_command_kit.h"
#include "shell/qt_shell.h"
#include "shell/qt_window.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

using Act = void (*)(ShellWindow&);

// A command without arguments that does `act` to its window.
CommandRun acting(Act act) {
    return [act](QtShell& shell, const Invocation& inv) {
        if (ShellWindow* w = targetWindow(shell, inv, Reach::Act)) {
            act(*w);
            inv.responder->resolve(QJsonValue());
        }
    };
}

// A command whose "value" is a boolean, given to `set`.
CommandRun settingBool(void (*set)(ShellWindow&, bool)) {
    return [set](QtShell& shell, const Invocation& inv) {
        ShellWindow* w = targetWindow(shell, inv, Reach::Act);
        if (!w) return;
        const auto value = boolArg(inv.args, "value"_L1);
        if (!value) {
            inv.responder->reject(argumentError(inv.command, "value"_L1, u"expected a boolean"_s));
            return;
        }
        set(*w, *value);
        inv.responder->resolve(QJsonValue());
    };
}

// A command whose "value" is a size, or null where `nullable` (no bound), given to `set`.
CommandRun settingSize(void (*set)(ShellWindow&, std::optional<QSize>), bool nullable) {
    return [set, nullable](QtShell& shell, const Invocation& inv) {
        ShellWindow* w = targetWindow(shell, inv, Reach::Act);
        if (!w) return;
        const QJsonValue raw = inv.args.value("value"_L1);
        if (nullable && raw.isNull()) {
            set(*w, std::nullopt);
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
        set(*w, logicalSize(*size, w->devicePixelRatioF()));
        inv.responder->resolve(QJsonValue());
    };
}

// Dark or light, as the desktop's colour scheme says (the window's palette before Qt 6.5).
QString themeOf(const ShellWindow& w) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return u"dark"_s;
    case Qt::ColorScheme::Light:
        return u"light"_s;
    default:
        break;
    }
#endif
    return w.palette().color(QPalette::Window).lightness() < 128 ? u"dark"_s : u"light"_s;
}

// On screen: shown, not minimized, not parked for a missing monitor.
bool onScreen(const ShellWindow* w) {
    return w && w->isVisible() && !w->isMinimized() && !w->isParked();
}

// A picture of the window's own content (its web view, never the desktop around it), scaled
// down to `width` pixels, as a data: URL; null when the window has nothing to show. The view
// paints its last frame straight into the small picture, scaled as it is painted: the page is
// not drawn again and no full-size copy is made.
QJsonValue previewOf(ShellWindow& w, int width) {
    const QSize size = previewSize(scaled(w.size(), w.devicePixelRatioF()), width);
    if (size.isEmpty()) return QJsonValue();
    QImage small(size, QImage::Format_RGB32);
    small.fill(Qt::black);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(double(size.width()) / w.width(), double(size.height()) / w.height());
        w.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (small.save(&out, "JPEG", 75)) return pictureDataUrl(u"image/jpeg"_s, bytes);
    // A build without the JPEG writer still gives a picture.
    bytes.clear();
    out.seek(0);
    if (small.save(&out, "PNG")) return pictureDataUrl(u"image/png"_s, bytes);
    return QJsonValue();
}

}  // namespace

std::vector<QtShell::Command> QtShell::windowCommands() {
    const QString window = QStringLiteral("window");
    return {
        {window, u"theme"_s,
         query([](QtShell&, ShellWindow& w) -> QJsonValue { return themeOf(w); })},

        // ---- arranging ----
        {window, u"show"_s, acting([](ShellWindow& w) { w.show(); })},
        {window, u"hide"_s, acting([](ShellWindow& w) { w.hide(); })},
        {window, u"maximize"_s, acting([](ShellWindow& w) { w.showMaximized(); })},
        {window, u"unmaximize"_s, acting([](ShellWindow& w) {
             if (w.isMaximized()) w.showNormal();
         })},
        {window, u"unminimize"_s, acting([](ShellWindow& w) {
             if (w.isMinimized()) w.showNormal();
         })},
        {window, u"set_focus"_s, acting([](ShellWindow& w) {
             w.raise();
             w.activateWindow();
         })},
        {window, u"center"_s, acting([](ShellWindow& w) {
             if (const QScreen* screen = w.screen()) {
                 QRect frame = w.frameGeometry();
                 frame.moveCenter(screen->availableGeometry().center());
                 w.move(frame.topLeft());
             }
         })},
        {window, u"request_user_attention"_s,
         onWindow([](QtShell&, ShellWindow& w, const Invocation& inv) {
             // null withdraws the request; any kind asks until the window is activated.
             if (!inv.args.value("value"_L1).isNull()) QApplication::alert(&w);
             inv.responder->resolve(QJsonValue());
         })},

        // ---- settings ----
        {window, u"set_title"_s, onWindow([](QtShell&, ShellWindow& w, const Invocation& inv) {
             const auto title = stringArg(inv.args, "value"_L1);
             if (!title) {
                 inv.responder->reject(
                     argumentError(inv.command, "value"_L1, u"expected a string"_s));
                 return;
             }
             w.setWindowTitle(*title);
             inv.responder->resolve(QJsonValue());
         })},
        {window, u"set_size"_s,
         settingSize([](ShellWindow& w, std::optional<QSize> s) { w.resize(*s); }, false)},
        {window, u"set_min_size"_s,
         settingSize([](ShellWindow& w,
                        std::optional<QSize> s) { w.setMinimumSize(s.value_or(QSize(0, 0))); },
                     true)},
        {window, u"set_max_size"_s,
         settingSize(
             [](ShellWindow& w, std::optional<QSize> s) {
                 w.setMaximumSize(s.value_or(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
             },
             true)},
        {window, u"set_position"_s, onWindow([](QtShell& s, ShellWindow& w, const Invocation& inv) {
             const auto at = readPositionArg(inv.args.value("value"_L1));
             if (!at) {
                 inv.responder->reject(argumentError(inv.command, "value"_L1,
                                                     u"expected a Logical or Physical position"_s));
                 return;
             }
             const QPoint point = at->position.toPoint();
             if (at->physical) {
                 // Physical desktop coordinates: convert on the monitor that holds the point.
                 const auto all = s.screens();
                 const auto i = screenAt(all, point);
                 w.move(i ? toLogical(all[*i], point) : point);
             } else {
                 w.move(point);
             }
             inv.responder->resolve(QJsonValue());
         })},
        {window, u"set_cursor_position"_s,
         onWindow([](QtShell&, ShellWindow& w, const Invocation& inv) {
             // Relative to the window's inner area.
             const auto at = readPositionArg(inv.args.value("position"_L1));
             if (!at) {
                 inv.responder->reject(argumentError(inv.command, "position"_L1,
                                                     u"expected a Logical or Physical position"_s));
                 return;
             }
             const double by = at->physical ? w.devicePixelRatioF() : 1.0;
             QCursor::setPos(w.mapToGlobal((at->position / by).toPoint()));
             inv.responder->resolve(QJsonValue());
         })},
        {window, u"set_fullscreen"_s,
         settingBool([](ShellWindow& w, bool on) { w.setFullscreen(on); })},
        {window, u"set_resizable"_s,
         settingBool([](ShellWindow& w, bool on) { w.setResizable(on); })},
        {window, u"set_decorations"_s, settingBool([](ShellWindow& w, bool on) {
             w.setWindowTypeFlag(Qt::FramelessWindowHint, !on);
         })},
        {window, u"set_always_on_top"_s, settingBool([](ShellWindow& w, bool on) {
             w.setWindowTypeFlag(Qt::WindowStaysOnTopHint, on);
         })},
        {window, u"set_ignore_cursor_events"_s, settingBool([](ShellWindow& w, bool on) {
             w.setWindowTypeFlag(Qt::WindowTransparentForInput, on);
         })},

        // ---- pictures ----
        // A small picture of the window "label" for the console's screen panel: a data: URL,
        // or null while the window shows nothing or the asking window is not on screen (no one
        // would see the picture).
        {window, u"capture_preview"_s,
         onWindow([](QtShell& s, ShellWindow& w, const Invocation& inv) {
             const auto width = numberArg(inv.args, "width"_L1);
             if (!width || !std::isfinite(*width)) {
                 inv.responder->reject(
                     argumentError(inv.command, "width"_L1, u"expected a number"_s));
                 return;
             }
             if (!onScreen(s.window(inv.windowLabel)) || !onScreen(&w)) {
                 inv.responder->resolve(QJsonValue());
                 return;
             }
             const double wanted = std::clamp(*width, 0.0, double(kPreviewMaxWidth));
             inv.responder->resolve(previewOf(w, int(wanted)));
         })},
    };
}

}  // namespace vexal::shell
