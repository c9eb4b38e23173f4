#pragma once
// Performs pages' HTTP requests on the main thread's event loop (never blocking it). A request
// is registered by "fetch" (after its address passed the scope), sent by "fetch_send", whose
// answer comes when the whole response has arrived, and freed by "fetch_read_body" or
// "fetch_cancel". Every redirect target must pass the request's scope as well, and a redirect
// carries only what http_redirect.h lets it carry.
//
// A request belongs to the page that registered it: the window and the document in it. Other
// pages cannot see it (its id is unknown to them), and it is freed, in flight or not, when its
// page goes away (drop()). Each window may hold a bounded number of requests at once, and a
// bounded number of response bytes across them: bytes count from their arrival until the body
// is handed over or the request ends, and a response that would pass either the response's or
// the window's bound fails alone, leaving the window's other requests as they were. A request
// body larger than its bound is refused when the request is registered, before anything is
// sent. The bounds default to the budgets of contract/budgets.h.
#include "contract/budgets.h"
#include "contract/invocation.h"
#include "plugins/http_redirect.h"
#include "plugins/http_request.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

class QNetworkReply;

namespace vexal::plugins {

// The page a request belongs to.
struct RequestOwner {
    QString window;        // the window's label
    quint64 document = 0;  // the document in it (Invocation::document)
    bool operator==(const RequestOwner&) const = default;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        // A request fails when no data moves for this long.
        std::chrono::milliseconds transferTimeout{20000};
        // A response body larger than this fails the request.
        qint64 maxResponseBytes = budget::kHttpResponseBytes;
        // Response bytes one window may hold at once, across its requests.
        qint64 maxHeldBytesPerWindow = budget::kHttpBytesHeldPerWindow;
        // A request body larger than this is refused by "fetch".
        qint64 maxRequestBodyBytes = budget::kHttpRequestBodyBytes;
        // Requests one window may hold at once, from "fetch" until "fetch_read_body" or
        // "fetch_cancel".
        int maxRequestsPerWindow = budget::kHttpRequestsPerWindow;
        // Where cookies are kept across runs; empty: in memory only.
        QString cookieFile;
        // TLS settings of every request; the system's defaults when unset.
        std::optional<QSslConfiguration> tls;
    };
    // Whether an address may be requested (the scope of the grants that allowed the fetch).
    using ScopeCheck = std::function<bool(const QString& url)>;

    explicit HttpClient(Options options, QObject* parent = nullptr);
    ~HttpClient() override;

    // Registers a request of `owner` whose address has already passed `scope`; nothing is sent
    // yet. The id, or the failure text when the window holds too many requests.
    std::variant<qint64, QString> add(OutgoingRequest request, ScopeCheck scope,
                                      RequestOwner owner);
    // Sends the request; `responder` receives {status, statusText, url, headers, rid} or the
    // failure text.
    void send(qint64 rid, const RequestOwner& owner, std::shared_ptr<Responder> responder);
    // Answers the received body as Base64 and frees the request.
    void readBody(qint64 rid, const RequestOwner& owner, Responder& responder);
    // Aborts the request (its pending send fails with "request cancelled") and frees it.
    void cancel(qint64 rid, const RequestOwner& owner, Responder& responder);
    // Frees every request of window `window` whose document `gone(document)` says is gone:
    // transfers in flight are aborted and their pending sends fail as cancelled (nobody is
    // left to read that answer).
    void drop(const QString& window, const std::function<bool(quint64 document)>& gone);

    // Requests held by `window` (tests, the bound).
    int heldBy(const QString& window) const;
    // Response bytes held for `window` (tests, the bound).
    qint64 bytesHeldBy(const QString& window) const;

    QNetworkAccessManager& network() { return m_network; }

private:
    enum class State { Ready, Cancelled, InFlight, Received };
    enum class Abort { None, Cancelled, RedirectRefused, TooLarge, WindowFull };
    struct Request {
        OutgoingRequest outgoing;
        ScopeCheck scope;
        RequestOwner owner;
        State state = State::Ready;
        Hop hop;  // what the current hop sends
        int redirects = 0;
        QPointer<QNetworkReply> reply;
        std::shared_ptr<Responder> responder;  // the pending fetch_send
        Abort abort = Abort::None;
        QString refusal;  // the failure of a refused redirect
        QByteArray body;
        qint64 counted = 0;  // bytes of the body counted in m_heldBytes (room reserved included)
    };

    void startHop(qint64 rid, Request& request);
    void onReadyRead(qint64 rid);
    // Adds arrived bytes to the body, or aborts the transfer when a bound would be passed.
    void take(Request& request, const QByteArray& chunk);
    // Moves the body out of the request and gives its bytes back to the window.
    QByteArray takeBody(Request& request);
    // Frees a request, giving its bytes back.
    void erase(std::map<qint64, Request>::iterator it);
    void erase(qint64 rid);
    void onFinished(qint64 rid);
    // A redirect answer: starts the next hop and returns true, or returns false with
    // request.refusal set.
    bool redirect(qint64 rid, Request& request, QNetworkReply& reply, int status);
    // The request `rid` when it belongs to `owner`; otherwise rejects `responder` as if the id
    // were unknown.
    Request* ownedBy(qint64 rid, const RequestOwner& owner, Responder& responder);
    Request* find(qint64 rid);

    Options m_options;
    QNetworkAccessManager m_network;
    std::map<qint64, Request> m_requests;
    std::map<QString, qint64> m_heldBytes;  // per window, of bodies in m_requests
    qint64 m_nextRid = 1;
};

}  // namespace vexal::plugins
