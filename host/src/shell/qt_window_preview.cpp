// The "window" family's small picture of a window's content, for the console's screen panel.
#include "contract/args.h"
#include "shell/preview_picture.h"
#include "shell/qt_command_kit.h"
#include "shell/qt_window.h"
#include "shell/qt_window_commands.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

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

void addWindowPreview(CommandTable& table, const WindowRegistry& windows) {
    // A small picture of the window "label": a data: URL, or null while the window shows nothing
    // or the asking window is not on screen (no one would see the picture).
    table.add(u"window"_s, u"capture_preview"_s,
              onWindow(windows, [&windows](ShellWindow& w, const Invocation& inv) {
                  const auto width = numberArg(inv.args, "width"_L1);
                  if (!width || !std::isfinite(*width)) {
                      inv.responder->reject(
                          argumentError(inv.command, "width"_L1, u"expected a number"_s));
                      return;
                  }
                  if (!onScreen(windows.find(inv.windowLabel)) || !onScreen(&w)) {
                      inv.responder->resolve(QJsonValue());
                      return;
                  }
                  const double wanted = std::clamp(*width, 0.0, double(kPreviewMaxWidth));
                  inv.responder->resolve(previewOf(w, int(wanted)));
              }));
}

}  // namespace vexal::shell
