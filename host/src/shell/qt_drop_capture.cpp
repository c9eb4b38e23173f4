/*
 * Filters the events of a window and its direct child widgets to pick out drags of files. The
 * enter event decides whose drag it is, and fileDrag_ carries that decision through the moves to
 * the leave or drop that ends it. Events of other drags return false and continue to the widget
 * they were meant for.
 */
#include "shell/qt_drop_capture.h"

#include "shell/navigation_policy.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <utility>

namespace vexal::shell {

namespace {

bool isFileDrag(const QMimeData* data) {
    // Only whether a payload exists matters here, so the point is a placeholder.
    return data && data->hasUrls() && fileDropPayload(data->urls(), QPoint()).has_value();
}

}  // namespace

DropCapture::DropCapture(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
}

bool DropCapture::eventFilter(QObject* watched, QEvent* event) {
    // The widget that draws the page takes the drops aimed at it; the window looks first.
    if (watched == window_ && event->type() == QEvent::ChildAdded) {
        // A child may still be under construction when this event arrives, so it is asked only
        // whether it is a widget.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) child->installEventFilter(this);
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && takeFileDrag(widget, event);
}

bool DropCapture::takeFileDrag(QWidget* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Set anew on every enter, so an earlier drag leaves no stale answer.
        fileDrag_ = isFileDrag(enter->mimeData());
        if (!fileDrag_) return false;
        // Reporting a copy keeps a source that offered a move from removing its files.
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        if (!fileDrag_) return false;
        auto* move = static_cast<QDragMoveEvent*>(event);
        move->setDropAction(Qt::CopyAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        // Reads and clears the flag in one step, so the drag is over whichever way this returns.
        if (!std::exchange(fileDrag_, false)) return false;
        event->accept();
        return true;
    case QEvent::Drop: {
        if (!std::exchange(fileDrag_, false)) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        // The receiver may be a child, so its point is first mapped to the window, then scaled to
        // physical pixels: (10, 20) in a child at (100, 50) is (110, 70), and at ratio 1.5 (165,
        // 105).
        const QPointF at = QPointF(receiver->mapTo(window_, drop->position().toPoint())) *
                           window_->devicePixelRatioF();
        const auto payload =
            fileDropPayload(drop->mimeData()->urls(), QPoint(qRound(at.x()), qRound(at.y())));
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (payload) emit filesDropped(*payload);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace vexal::shell
