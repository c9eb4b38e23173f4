#pragma once
// The page scheme ("vexal"): registered before the application object exists, and answered
// on the web profile by the page server.
#include "shell/shell_setup.h"

#include <QWebEngineUrlSchemeHandler>

namespace vexal::shell {

// Must run before the QApplication is created.
void registerPageScheme(const QByteArray& scheme);

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    PageSchemeHandler(PageServer serve, QString pageOrigin, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    PageServer serve_;
    QString pageOrigin_;
};

}  // namespace vexal::shell
