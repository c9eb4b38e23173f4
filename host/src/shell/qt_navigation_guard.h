#pragma once
// Some navigations never ask acceptNavigationRequest (a script's about:blank): a main frame that
// shows anything but the application's pages goes back to its last page of them.
#include "config/page_origin.h"

#include <QObject>
#include <QUrl>

#include <functional>

class QWebEnginePage;

namespace vexal::shell {

class NavigationGuard : public QObject {
public:
    // Watches `page` (and belongs to it), which starts at `firstPage`; nothing is loaded once
    // `isOpen` says the window closed.
    NavigationGuard(QWebEnginePage* page, config::PageOrigin origin, QUrl firstPage,
                    std::function<bool()> isOpen);

private:
    void onUrlChanged(const QUrl& url);

    QWebEnginePage* page_;
    config::PageOrigin origin_;
    QUrl lastPage_;  // the last address of the application's origin the page showed
    std::function<bool()> isOpen_;
};

}  // namespace vexal::shell
