#include "shell/qt_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace vexal::shell {

void registerPageScheme(const QByteArray& name) {
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Secure, so pages get a secure context; CORS-enabled, so module scripts (loaded in CORS
    // mode) are allowed.
    QWebEngineUrlScheme::Flags flags =
        QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    flags |= QWebEngineUrlScheme::FetchApiAllowed;
#endif
    scheme.setFlags(flags);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PageSchemeHandler::PageSchemeHandler(PageServer serve, QString pageOrigin, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      serve_(std::move(serve)),
      pageOrigin_(std::move(pageOrigin)) {}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (!serve_) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Only the host's own pages ask for these files; the allowed origin is never taken from the
    // request, so a foreign page cannot have itself allowed.
    const QString& origin = pageOrigin_;
    const PageReply reply = serve_(job->requestUrl().toString(QUrl::FullyEncoded), origin);
    if (reply.status != 200) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Before 6.6 a reply carries only its content type; the policy's <meta> in every page then
    // stands alone.
    QMultiMap<QByteArray, QByteArray> headers;
    headers.insert(QByteArrayLiteral("Access-Control-Allow-Origin"), origin.toUtf8());
    if (!reply.contentSecurityPolicy.isEmpty())
        headers.insert(QByteArrayLiteral("Content-Security-Policy"), reply.contentSecurityPolicy);
    job->setAdditionalResponseHeaders(headers);
#endif
    auto* body = new QBuffer(job);
    body->setData(reply.body);
    body->open(QIODevice::ReadOnly);
    job->reply(reply.contentType, body);
}

}  // namespace vexal::shell
