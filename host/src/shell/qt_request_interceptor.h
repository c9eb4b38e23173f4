#pragma once
// Every request of the profile's pages, checked against the request policy (request_policy.h)
// before it leaves the browser; a refused one fails as a network error in the page.
#include "shell/request_policy.h"

#include <QWebEngineUrlRequestInterceptor>

namespace vexal::shell {

class RequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    RequestInterceptor(const config::PageOrigin& origin, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const RequestPolicy policy_;
};

}  // namespace vexal::shell
