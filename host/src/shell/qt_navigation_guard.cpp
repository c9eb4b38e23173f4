/*
 * Remembers each allowed address the page reaches and loads the latest one again after any other.
 */
#include "shell/qt_navigation_guard.h"

#include "shell/navigation_policy.h"

#include <QTimer>
#include <QWebEnginePage>

namespace vexal::shell {

NavigationGuard::NavigationGuard(QWebEnginePage* page, config::PageOrigin origin, QUrl firstPage,
                                 std::function<bool()> isOpen)
    : QObject(page),
      page_(page),
      origin_(std::move(origin)),
      lastPage_(std::move(firstPage)),
      isOpen_(std::move(isOpen)) {
    connect(page, &QWebEnginePage::urlChanged, this, &NavigationGuard::onUrlChanged);
}

void NavigationGuard::onUrlChanged(const QUrl& url) {
    if (url.isEmpty()) return;
    if (mayNavigate(origin_, url)) {
        lastPage_ = url;
        return;
    }
    // Deferred to the event loop so that the load does not start inside the page's own signal;
    // destroying the guard cancels it.
    QTimer::singleShot(0, this, [this] {
        if (isOpen_()) page_->load(lastPage_);
    });
}

}  // namespace vexal::shell
