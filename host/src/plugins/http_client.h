#pragma once
// Performs pages' HTTP requests on the main thread's event loop (never blocking it). A request
// is registered by "fetch" (after its address passed the scope), sent by "fetch_send", whose
// answer comes when the whole response has arrived, and freed by "fetch_read_body" or
// "fetch_cancel". Every redirect target must pass the request's scope as well.
#include "contract/invocation.h"
#include "plugins/http_request.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QNetworkReply;

namespace vexal::plugins {

class HttpClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        // A request fails when no data moves for this long.
        std::chrono::milliseconds transferTimeout{20000};
        // A response body larger than this fails the request.
        qint64 maxBodyBytes = 16 * 1024 * 1024;
        // Where cookies are kept across runs; empty: in memory only.
        QString cookieFile;
    };
    // Whether an address may be requested (the scope of the grants that allowed the fetch).
    using ScopeCheck = std::function<bool(const QString& url)>;

    explicit HttpClient(Options options, QObject* parent = nullptr);
    ~HttpClient() override;

    // Registers a request whose address has already passed `scope`; nothing is sent yet.
    qint64 add(OutgoingRequest request, ScopeCheck scope);
    // Sends the request; `responder` receives {status, statusText, url, headers, rid} or the
    // failure text.
    void send(qint64 rid, std::shared_ptr<Responder> responder);
    // Answers the received body as Base64 and frees the request.
    void readBody(qint64 rid, Responder& responder);
    // Aborts the request (its pending send fails with "request cancelled") and frees it.
    void cancel(qint64 rid, Responder& responder);

    QNetworkAccessManager& network() { return m_network; }

private:
    enum class State { Ready, Cancelled, InFlight, Received };
    enum class Abort { None, Cancelled, RedirectRefused, TooLarge };
    struct Request {
        OutgoingRequest outgoing;
        ScopeCheck scope;
        State state = State::Ready;
        QPointer<QNetworkReply> reply;
        std::shared_ptr<Responder> responder;  // the pending fetch_send
        Abort abort = Abort::None;
        QString refusedUrl;
        QByteArray body;
        qint64 maxBodyBytes = 0;
    };

    void onReadyRead(qint64 rid);
    void onRedirected(qint64 rid, const QUrl& target);
    void onFinished(qint64 rid);
    Request* find(qint64 rid);

    Options m_options;
    QNetworkAccessManager m_network;
    std::map<qint64, Request> m_requests;
    qint64 m_nextRid = 1;
};

}  // namespace vexal::plugins
