#pragma once
// The two window paths of the bench, each showing `html` (with `base` as its address) in a
// frameless window of the options' size and place, black until the page paints (as the app's
// display windows), and counting the frames Qt puts on the window.
#include "paths_options.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

namespace vexal::bench {

// Frames Qt has drawn so far: `rendered`, the times Qt Quick drew its scene (afterRendering, on
// the render thread on the RHI path); `shown`, the times the picture went to the window: the
// view's paint events on the widget path (each copies Qt Quick's picture into the window's
// backing store), frameSwapped on the Qt Quick path (the scene drawn straight into the window).
struct FrameTally {
    std::atomic<quint64> rendered{0};
    std::atomic<quint64> shown{0};
};

// A top-level QWebEngineView. The returned object owns the window.
std::unique_ptr<QObject> showInWidget(const PathsOptions& opt, const QString& html,
                                      const QUrl& base, FrameTally& tally);

// A QQuickWindow whose content is the QML WebEngineView item (QtWebEngine.Quick); needs
// QtWebEngineQuick::initialize() before the application object. Nullptr (and a message on
// stderr) when the QML modules are missing.
std::unique_ptr<QObject> showInQuick(const PathsOptions& opt, const QString& html, const QUrl& base,
                                     FrameTally& tally);

}  // namespace vexal::bench
