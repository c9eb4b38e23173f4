#pragma once
// The options of a window that a page asks to open ("plugin:webview|create_webview_window").
#include "shell/page_origin.h"

#include <QJsonObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace vexal::shell {

struct WindowRequest {
    QString label;
    QUrl url;                      // absolute; relative addresses resolved against the page origin
    std::optional<QPoint> position;  // physical pixels (x and y both given)
    std::optional<QSize> size;       // physical pixels (width and height both given)
    QString title;
    bool decorations = true;
    bool fullscreen = false;
    bool focus = true;
    bool alwaysOnTop = false;
};

// Reads {options: {label, url, x, y, width, height, title, decorations, fullscreen, focus,
// alwaysOnTop}}. Returns the request or the argument error text.
std::variant<WindowRequest, QString> parseWindowRequest(const QString& command,
                                                        const QJsonObject& args,
                                                        const PageOrigin& origin,
                                                        const QString& defaultTitle);

}  // namespace vexal::shell
