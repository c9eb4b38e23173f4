#pragma once
// The command line of vexal-bench-paths:
//   --path widget|quick   a top-level QWebEngineView (the app's display windows) or a Qt Quick
//                         window holding the QML WebEngineView item
//   --scene app|default   the app's choice of Qt Quick scene renderer (software where OpenGL is
//                         a software rasterizer) or Qt's own default (OpenGL through the RHI)
//   --size WxH            the window's size in pixels (1920x1080 by default)
//   --at X,Y              its top-left corner on the desktop (0,0 by default)
//   --mode rest|draw|countdown
//                         the page: a countdown and a progress bar at rest, the same with
//                         balls moving, or the countdown alone changing
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace vexal::bench {

enum class WindowPath { Widget, Quick };

struct PathsOptions {
    WindowPath path = WindowPath::Widget;
    bool appScene = true;
    QSize size{1920, 1080};
    QPoint at{0, 0};
    QString mode = QStringLiteral("rest");
};

// The options of `args` (without the program name); nullopt and `error` set when one is wrong.
std::optional<PathsOptions> parsePathsOptions(const QStringList& args, QString& error);

}  // namespace vexal::bench
