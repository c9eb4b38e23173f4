#pragma once
// The page of a shell window: its main frame stays on the application's origin and it opens no
// windows of its own (window.open, target=_blank, middle-click); windows are opened through the
// host's commands only. A dropped link or file never replaces the page.
#include "config/page_origin.h"

#include <QWebEnginePage>

namespace vexal::shell {

class ShellPage : public QWebEnginePage {
public:
    ShellPage(QWebEngineProfile* profile, const config::PageOrigin& origin, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    config::PageOrigin origin_;
};

}  // namespace vexal::shell
