/*
 * Answers the engine's navigation requests from a stored origin: mayNavigate judges the URL alone,
 * whatever the navigation type, and a null page refuses every request for a new window.
 */
#include "shell/qt_shell_page.h"

#include "shell/navigation_policy.h"

#include <QWebEngineSettings>

namespace vexal::shell {

ShellPage::ShellPage(QWebEngineProfile* profile, const config::PageOrigin& origin, QObject* parent)
    : QWebEnginePage(profile, parent), origin_(origin) {
    settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // Frames inside a page too.
    return mayNavigate(origin_, url);
}

QWebEnginePage* ShellPage::createWindow(WebWindowType) { return nullptr; }

}  // namespace vexal::shell
