#include "shell/resize_edges.h"

#include <algorithm>

namespace vexal::shell {

Qt::Edges resizeEdgesAt(QPoint pos, QSize size, ResizeBand band) {
    const int w = size.width();
    const int h = size.height();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= w || pos.y() >= h) return {};
    // A window narrower than two bands resizes from its nearer half on each axis (the left or
    // top one takes an odd middle pixel).
    Qt::Edges edges;
    if (pos.x() < std::min(band.width, (w + 1) / 2)) edges |= Qt::LeftEdge;
    if (pos.x() >= w - std::min(band.width, w / 2)) edges |= Qt::RightEdge;
    if (pos.y() < std::min(band.width, (h + 1) / 2)) edges |= Qt::TopEdge;
    if (pos.y() >= h - std::min(band.width, h / 2)) edges |= Qt::BottomEdge;
    if (!edges) return edges;
    // Near a corner, a press on one edge's band takes the other edge too.
    const int cornerX = std::min(band.corner, w / 2);
    const int cornerY = std::min(band.corner, h / 2);
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        if (pos.x() < cornerX) edges |= Qt::LeftEdge;
        if (pos.x() >= w - cornerX) edges |= Qt::RightEdge;
    }
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        if (pos.y() < cornerY) edges |= Qt::TopEdge;
        if (pos.y() >= h - cornerY) edges |= Qt::BottomEdge;
    }
    return edges;
}

Qt::CursorShape resizeCursor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal) return Qt::SizeHorCursor;
    if (vertical) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace vexal::shell
