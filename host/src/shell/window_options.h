#pragma once
// What the shell opens as a window, and the one conversion to it from each source: a window of
// the configuration (opened at start-up) and a window a page asks to open
// ("plugin:webview|create_webview_window").
#include "config/app_config.h"
#include "config/page_origin.h"

#include <QJsonObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace vexal::shell {

enum class Background { Default, Transparent, Black };

// A window the shell opens.
struct WindowOptions {
    QString label;
    QUrl url;
    QString title;
    std::optional<QPoint> physicalPosition;  // page-opened windows: the monitor list's units
    std::optional<QSize> physicalSize;
    QSize defaultLogicalSize{800, 600};  // when no size is given; centred when no position
    bool decorations = true;
    bool resizable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool visible = true;
    bool focus = true;
    bool alwaysOnTop = false;
    Background background = Background::Default;
};

// A configured window: its page under `origin`, its logical size, no position (centred).
WindowOptions configuredWindow(const config::WindowConfig& window,
                               const config::PageOrigin& origin);

// A window a page asks to open: reads {options: {label, url, x, y, width, height, title,
// decorations, fullscreen, focus, alwaysOnTop}}, with relative addresses resolved against
// `origin`; an address of another origin is refused. Position and size are whole physical pixels
// within the range of dimension_arg.h, each pair taken only when both numbers are given.
// Such windows show black until their page paints. Returns the window or the argument error.
std::variant<WindowOptions, QString> requestedWindow(const QString& command,
                                                     const QJsonObject& args,
                                                     const config::PageOrigin& origin,
                                                     const QString& defaultTitle);

}  // namespace vexal::shell
