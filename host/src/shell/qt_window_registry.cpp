/*
 * Keeps the open shell windows in a list searched by label and announces their opening and
 * closing. open() has the hooks make a window, then place it, and returns either the window or the
 * reason for refusing. A window's closed signal leads to onClosed, which takes it off the list.
 * Windows delete themselves after closing, so entries are QPointers that can turn null, and each
 * walk checks for that.
 */
#include "shell/qt_window_registry.h"

#include "shell/qt_screens.h"
#include "shell/qt_window.h"

#include <QTimer>

namespace vexal::shell {

QtWindowRegistry::QtWindowRegistry(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

QtWindowRegistry::~QtWindowRegistry() { deleteAll(); }

ShellWindow* QtWindowRegistry::find(const QString& label) const {
    for (const auto& w : windows_)
        if (w && w->label() == label) return w.data();
    return nullptr;
}

QStringList QtWindowRegistry::labels() const {
    QStringList out;
    for (const auto& w : windows_)
        if (w) out << w->label();
    return out;
}

std::variant<ShellWindow*, QString> QtWindowRegistry::open(const WindowOptions& spec) {
    if (find(spec.label))
        return QStringLiteral("a window with label `%1` already exists").arg(spec.label);
    if (currentScreens().empty()) return QStringLiteral("no screen to show a window on");

    ShellWindow* w = hooks_.make(spec);
    // Listed and connected before placing, so the window can already be found by label while it is
    // placed.
    windows_.emplace_back(w);
    connect(w, &ShellWindow::closed, this, &QtWindowRegistry::onClosed);
    hooks_.place(*w, spec);

    // Announced on a later turn, once the window is on screen and the caller has its answer.
    QTimer::singleShot(0, w, [this, label = spec.label] { emit created(label); });
    return w;
}

void QtWindowRegistry::deleteAll() {
    for (const auto& w : windows_)
        if (w) delete w.data();
    windows_.clear();
}

void QtWindowRegistry::onClosed(const QString& label) {
    const ShellWindow* closing = find(label);
    // Read before the entry is erased, while the window can still be found.
    const quint64 lastDocument = closing ? closing->generation() : 0;
    std::erase_if(windows_,
                  [&](const QPointer<ShellWindow>& w) { return !w || w->label() == label; });
    // Emitted after the removal, so listeners no longer find the window and its label is free
    // again.
    emit closed(label, lastDocument);
}

}  // namespace vexal::shell
