#pragma once
// The small picture of a window's content that the console shows in a screen panel: its size
// and its encoding. Taking it from the window is in qt_window_commands.cpp.
#include <QByteArray>
#include <QSize>
#include <QString>

namespace vexal::shell {

// Bounds of the picture's width in pixels, whatever width the page asks for.
inline constexpr int kPreviewMinWidth = 32;
inline constexpr int kPreviewMaxWidth = 640;

// The size of the picture of a `source`-sized content for a wanted width: the width clamped
// to [kPreviewMinWidth, kPreviewMaxWidth] and never above the source's, the height keeping
// the source's proportions (at least 1). Empty for an empty source.
QSize previewSize(QSize source, int wantedWidth);

// "data:<mime>;base64,…" of a picture's bytes, e.g. "data:image/jpeg;base64,/9j/…".
QString pictureDataUrl(const QString& mime, const QByteArray& bytes);

}  // namespace vexal::shell
