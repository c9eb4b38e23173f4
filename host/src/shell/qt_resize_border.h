#pragma once
// The resize border of a frameless window: along its edges the pointer shows which way the
// window would resize, and a press hands the resize to the window system (startSystemResize), so
// the window manager keeps control of it as for any framed window. Watches the window's native
// window, ahead of the widgets and the page: the page sees nothing of the presses and moves in
// the border.
#include "shell/resize_edges.h"

#include <QCursor>
#include <QObject>

#include <functional>

class QWindow;

namespace vexal::shell {

class ResizeBorder : public QObject {
public:
    // `active` says whether the window may be resized from its border now (frameless, resizable,
    // neither maximized nor full screen).
    ResizeBorder(QWindow* window, std::function<bool()> active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(Qt::Edges edges);

    QWindow* window_;
    std::function<bool()> active_;
    Qt::Edges shown_;
    QCursor before_;  // the window's cursor before the border put its own
};

}  // namespace vexal::shell
