#pragma once
// Where a frameless window can be resized: a band along each edge of the window, the corners
// taking both of their edges for a stretch along each, and the cursor that says which way.
#include <QPoint>
#include <QSize>
#include <Qt>

namespace vexal::shell {

struct ResizeBand {
    int width = 6;    // logical px inside the window along each edge
    int corner = 16;  // logical px along an edge, from a corner, that resize both ways
};

// The edges a press at `pos` (logical px in the window) resizes; none outside the band.
Qt::Edges resizeEdgesAt(QPoint pos, QSize size, ResizeBand band = {});

// The cursor for resizing `edges` (Qt::ArrowCursor for none).
Qt::CursorShape resizeCursor(Qt::Edges edges);

}  // namespace vexal::shell
