/*
 * Sizes a scaled-down picture and wraps encoded bytes in a base64 data URL.
 */
#include "shell/preview_picture.h"

#include <algorithm>
#include <cmath>

namespace vexal::shell {

QSize previewSize(QSize source, int wantedWidth) {
    if (source.isEmpty()) return {};
    // The source's width is applied last, so a 20-pixel-wide source stays 20 despite the minimum
    // of 32.
    const int width =
        std::min(std::clamp(wantedWidth, kPreviewMinWidth, kPreviewMaxWidth), source.width());
    const auto height = std::lround(static_cast<double>(width) * source.height() / source.width());
    // A 2000x1 source at width 640 rounds to height 0, hence the floor of 1.
    return {width, std::max(1, static_cast<int>(height))};
}

QString pictureDataUrl(const QString& mime, const QByteArray& bytes) {
    return QStringLiteral("data:") + mime + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

}  // namespace vexal::shell
