#include "plugins/http_client.h"

#include "plugins/http_response_headers.h"
#include "plugins/persistent_cookie_jar.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

// Errors that only say which HTTP status the server answered: the answer itself is the result.
bool isStatusError(QNetworkReply::NetworkError error) {
    const int code = error;
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

QString transportError(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError:  // only the transfer timeout aborts unasked
    case QNetworkReply::TimeoutError:
        return u"request timed out: "_s + reply.request().url().toString();
    default:
        return u"error sending request: "_s + reply.errorString();
    }
}

}  // namespace

HttpClient::HttpClient(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    if (!m_options.cookieFile.isEmpty())
        m_network.setCookieJar(new PersistentCookieJar(m_options.cookieFile, &m_network));
}

HttpClient::~HttpClient() {
    // The application is going away: stop the transfers without answering anyone.
    for (auto& [rid, request] : m_requests) {
        if (request.reply) {
            request.reply->disconnect(this);
            request.reply->abort();
        }
    }
}

HttpClient::Request* HttpClient::find(qint64 rid) {
    const auto it = m_requests.find(rid);
    return it == m_requests.end() ? nullptr : &it->second;
}

qint64 HttpClient::add(OutgoingRequest outgoing, ScopeCheck scope) {
    const qint64 rid = m_nextRid++;
    Request request;
    request.outgoing = std::move(outgoing);
    request.scope = std::move(scope);
    request.maxBodyBytes = m_options.maxBodyBytes;
    m_requests.emplace(rid, std::move(request));
    return rid;
}

void HttpClient::send(qint64 rid, std::shared_ptr<Responder> responder) {
    Request* request = find(rid);
    if (!request) {
        responder->reject(u"unknown request id %1"_s.arg(rid));
        return;
    }
    if (request->state == State::Cancelled) {
        m_requests.erase(rid);
        responder->reject(u"request cancelled"_s);
        return;
    }
    if (request->state != State::Ready) {
        responder->reject(u"request %1 was already sent"_s.arg(rid));
        return;
    }

    QNetworkRequest net(request->outgoing.parsedUrl);
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::UserVerifiedRedirectPolicy);
    net.setTransferTimeout(int(m_options.transferTimeout.count()));
    for (const auto& [name, value] : request->outgoing.headers) {
        // A repeated name adds to the value instead of replacing it.
        const QByteArray previous = net.rawHeader(name);
        net.setRawHeader(name, net.hasRawHeader(name) ? previous + ", " + value : value);
    }

    const QByteArray& method = request->outgoing.method;
    QNetworkReply* reply = nullptr;
    if (!request->outgoing.body && method == "GET")
        reply = m_network.get(net);
    else if (!request->outgoing.body && method == "HEAD")
        reply = m_network.head(net);
    else if (request->outgoing.body)
        reply = m_network.sendCustomRequest(net, method, *request->outgoing.body);
    else
        reply = m_network.sendCustomRequest(net, method, static_cast<QIODevice*>(nullptr));

    request->state = State::InFlight;
    request->reply = reply;
    request->responder = std::move(responder);
    connect(reply, &QNetworkReply::readyRead, this, [this, rid] { onReadyRead(rid); });
    connect(reply, &QNetworkReply::redirected, this,
            [this, rid](const QUrl& target) { onRedirected(rid, target); });
    connect(reply, &QNetworkReply::finished, this, [this, rid] { onFinished(rid); });
}

void HttpClient::onReadyRead(qint64 rid) {
    Request* request = find(rid);
    if (!request || !request->reply) return;
    request->body += request->reply->readAll();
    if (request->body.size() > request->maxBodyBytes && request->abort == Abort::None) {
        request->abort = Abort::TooLarge;
        request->body.clear();
        request->reply->abort();
    }
}

void HttpClient::onRedirected(qint64 rid, const QUrl& target) {
    Request* request = find(rid);
    if (!request || !request->reply) return;
    const QString address = target.toString(QUrl::FullyEncoded);
    const QString scheme = target.scheme();
    if ((scheme == u"http" || scheme == u"https") && request->scope(address)) {
        emit request->reply->redirectAllowed();
        return;
    }
    request->abort = Abort::RedirectRefused;
    request->refusedUrl = address;
    request->reply->abort();
}

void HttpClient::onFinished(qint64 rid) {
    Request* request = find(rid);
    if (!request || !request->reply || request->state != State::InFlight) return;
    QNetworkReply* reply = request->reply;
    reply->deleteLater();
    request->reply = nullptr;
    const std::shared_ptr<Responder> responder = std::move(request->responder);

    QString failure;
    switch (request->abort) {
    case Abort::Cancelled:
        failure = u"request cancelled"_s;
        break;
    case Abort::RedirectRefused:
        failure = u"url not allowed on the configured scope: "_s + request->refusedUrl;
        break;
    case Abort::TooLarge:
        failure = u"response body exceeds %1 bytes"_s.arg(request->maxBodyBytes);
        break;
    case Abort::None: {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() ||
            (reply->error() != QNetworkReply::NoError && !isStatusError(reply->error())))
            failure = transportError(*reply);
        break;
    }
    }
    if (!failure.isEmpty()) {
        m_requests.erase(rid);
        responder->reject(failure);
        return;
    }

    request->body += reply->readAll();
    request->state = State::Received;
    QJsonObject answer;
    answer.insert(u"status"_s, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    answer.insert(u"statusText"_s,
                  QString::fromLatin1(
                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    answer.insert(u"url"_s, reply->url().toString(QUrl::FullyEncoded));
    answer.insert(u"headers"_s, responseHeaderPairs(reply->rawHeaderPairs()));
    answer.insert(u"rid"_s, double(rid));
    responder->resolve(answer);
}

void HttpClient::readBody(qint64 rid, Responder& responder) {
    Request* request = find(rid);
    if (!request) {
        responder.reject(u"unknown request id %1"_s.arg(rid));
        return;
    }
    if (request->state != State::Received) {
        responder.reject(u"the response of request %1 has not arrived"_s.arg(rid));
        return;
    }
    const QString body = QString::fromLatin1(request->body.toBase64());
    m_requests.erase(rid);
    responder.resolve(body);
}

void HttpClient::cancel(qint64 rid, Responder& responder) {
    Request* request = find(rid);
    if (!request) {
        responder.reject(u"unknown request id %1"_s.arg(rid));
        return;
    }
    switch (request->state) {
    case State::Ready:
        // Kept until its fetch_send, which then fails as cancelled.
        request->state = State::Cancelled;
        break;
    case State::Cancelled:
        break;
    case State::InFlight:
        request->abort = Abort::Cancelled;
        request->reply->abort();  // finishes at once: the pending send is rejected and freed
        break;
    case State::Received:
        m_requests.erase(rid);
        break;
    }
    responder.resolve(QJsonValue::Null);
}

}  // namespace vexal::plugins
