#include "shell/qt_resize_border.h"

#include <QMouseEvent>
#include <QWindow>

namespace vexal::shell {

ResizeBorder::ResizeBorder(QWindow* window, std::function<bool()> active)
    : QObject(window), window_(window), active_(std::move(active)) {
    window_->installEventFilter(this);
}

void ResizeBorder::show(Qt::Edges edges) {
    if (edges == shown_) return;
    if (!shown_) before_ = window_->cursor();
    shown_ = edges;
    if (edges)
        window_->setCursor(resizeCursor(edges));
    else
        window_->setCursor(before_);
}

bool ResizeBorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move with a button held belongs to whatever the press started (a drag in the page).
        const bool hovering =
            event->type() != QEvent::MouseMove || mouse->buttons() == Qt::NoButton;
        const Qt::Edges edges = active_() && hovering
                                    ? resizeEdgesAt(mouse->position().toPoint(), window_->size())
                                    : Qt::Edges();
        if (event->type() == QEvent::MouseMove) {
            if (hovering) show(edges);
            return bool(edges);
        }
        if (event->type() == QEvent::MouseButtonDblClick) return bool(edges);
        if (!edges || mouse->button() != Qt::LeftButton) return false;
        show({});
        // Without a window manager that resizes, the press goes to the page as any other.
        return window_->startSystemResize(edges);
    }
    case QEvent::Leave:
        show({});
        return false;
    default:
        return false;
    }
}

}  // namespace vexal::shell
