/*
 * Sorts each request into frame or subresource, main frames and subframes alike counting as
 * frames, and blocks it when the policy refuses that URL for that kind; an allowed request is left
 * as it came.
 */
#include "shell/qt_request_interceptor.h"

namespace vexal::shell {

RequestInterceptor::RequestInterceptor(const config::PageOrigin& origin, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), policy_(origin) {}

void RequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const auto type = info.resourceType();
    const RequestKind kind = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
                                     type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame
                                 ? RequestKind::Frame
                                 : RequestKind::Subresource;
    if (!policy_.allows(info.requestUrl(), kind)) info.block(true);
}

}  // namespace vexal::shell
