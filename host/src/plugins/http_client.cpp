/*
 * Keeps requests in a map by id and moves each from Ready through InFlight to Received, driven by
 * page calls on one side and reply signals on the other. A redirect answer loops back into
 * startHop with the same id, so the page sees a single request. Bytes are counted per window as
 * they arrive and given back when the body leaves or the request ends. Aborting a reply emits its
 * finished signal at once, so the reason is recorded before an abort, and the request must not be
 * touched after it.
 */
#include "plugins/http_client.h"

#include "permissions/permissions.h"
#include "plugins/http_response_headers.h"
#include "plugins/persistent_cookie_jar.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

// Errors that only say which HTTP status the server answered: the answer itself is the result.
bool isStatusError(QNetworkReply::NetworkError error) {
    // Qt numbers errors about the requested content from 201 and server errors from 401: a 404
    // arrives as 203 and a 500 as 401. Connection and proxy errors lie below 201, protocol errors
    // from 301, and those are real failures.
    const int code = error;
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Reached only when no abort reason was recorded, so a cancelled operation here was not caused by
// cancel() or by a byte bound.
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
            // Disconnected first, because abort() emits finished and onFinished would erase
            // entries from the map this loop is walking.
            request.reply->disconnect(this);
            request.reply->abort();
        }
    }
}

HttpClient::Request* HttpClient::find(qint64 rid) {
    const auto it = m_requests.find(rid);
    return it == m_requests.end() ? nullptr : &it->second;
}

// A null result means the responder has already been rejected, so callers just return and must not
// answer again.
HttpClient::Request* HttpClient::ownedBy(qint64 rid, const RequestOwner& owner,
                                         Responder& responder) {
    Request* request = find(rid);
    // Another page's request answers exactly like one that does not exist.
    if (!request || !(request->owner == owner)) {
        responder.reject(u"unknown request id %1"_s.arg(rid));
        return nullptr;
    }
    return request;
}

qint64 HttpClient::bytesHeldBy(const QString& window) const {
    const auto it = m_heldBytes.find(window);
    return it == m_heldBytes.end() ? 0 : it->second;
}

// Gives back counted, not the body's size, since counted may include room reserved for bytes that
// never came. A window's entry is removed once it reaches zero, so closed windows leave nothing
// behind in the map.
QByteArray HttpClient::takeBody(Request& request) {
    QByteArray body = std::move(request.body);
    request.body = QByteArray();
    const auto held = m_heldBytes.find(request.owner.window);
    if (held != m_heldBytes.end() && (held->second -= request.counted) <= 0)
        m_heldBytes.erase(held);
    request.counted = 0;
    return body;
}

// The bytes go back before the entry is destroyed, because the count to subtract is stored in it.
void HttpClient::erase(std::map<qint64, Request>::iterator it) {
    (void)takeBody(it->second);
    m_requests.erase(it);
}

void HttpClient::erase(qint64 rid) {
    const auto it = m_requests.find(rid);
    if (it != m_requests.end()) erase(it);
}

// Requests count in whatever state they are: one cancelled before its send, or received and not
// yet read, still takes a place.
int HttpClient::heldBy(const QString& window) const {
    int held = 0;
    for (const auto& [rid, request] : m_requests)
        if (request.owner.window == window) ++held;
    return held;
}

std::variant<qint64, QString> HttpClient::add(OutgoingRequest outgoing, ScopeCheck scope,
                                              RequestOwner owner) {
    if (heldBy(owner.window) >= m_options.maxRequestsPerWindow)
        return u"too many open requests in this window (at most %1): read or cancel one first"_s
            .arg(m_options.maxRequestsPerWindow);
    if (outgoing.body && outgoing.body->size() > m_options.maxRequestBodyBytes)
        return u"request body exceeds %1 bytes"_s.arg(m_options.maxRequestBodyBytes);
    // Ids rise and are not reused, so a stale id cannot reach a later request.
    const qint64 rid = m_nextRid++;
    Request request;
    // The first hop copies these fields, so this must come before outgoing is moved away on the
    // next line.
    request.hop = {outgoing.parsedUrl, outgoing.method, outgoing.headers, outgoing.body};
    request.outgoing = std::move(outgoing);
    request.scope = std::move(scope);
    request.owner = std::move(owner);
    m_requests.emplace(rid, std::move(request));
    return rid;
}

// Can succeed once per id: the first call leaves Ready, and later ones are told it was already
// sent, even after the response has arrived. A request cancelled before its send is freed here.
void HttpClient::send(qint64 rid, const RequestOwner& owner, std::shared_ptr<Responder> responder) {
    Request* request = ownedBy(rid, owner, *responder);
    if (!request) return;
    if (request->state == State::Cancelled) {
        erase(rid);
        responder->reject(u"request cancelled"_s);
        return;
    }
    if (request->state != State::Ready) {
        responder->reject(u"request %1 was already sent"_s.arg(rid));
        return;
    }
    // Set before the transfer starts, since onFinished ignores a request that is not InFlight.
    request->state = State::InFlight;
    request->responder = std::move(responder);
    startHop(rid, *request);
}

void HttpClient::startHop(qint64 rid, Request& request) {
    QNetworkRequest net(request.hop.url);
    // Redirects are followed here, hop by hop, never by the network layer: it would carry the
    // first hop's headers and cookies to wherever the answer points.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    net.setTransferTimeout(int(m_options.transferTimeout.count()));
    if (m_options.tls) net.setSslConfiguration(*m_options.tls);
    for (const auto& [name, value] : request.hop.headers) {
        // A repeated name adds to the value instead of replacing it.
        const QByteArray previous = net.rawHeader(name);
        // With "a" and then "b" under one name, the header sent is "a, b". Names compare without
        // regard to case.
        net.setRawHeader(name, net.hasRawHeader(name) ? previous + ", " + value : value);
    }

    const QByteArray& method = request.hop.method;
    const std::optional<QByteArray>& body = request.hop.body;
    QNetworkReply* reply = nullptr;
    // A GET or HEAD that carries a body goes out as a custom request, because get() and head()
    // here send none.
    if (!body && method == "GET")
        reply = m_network.get(net);
    else if (!body && method == "HEAD")
        reply = m_network.head(net);
    else if (body)
        reply = m_network.sendCustomRequest(net, method, *body);
    else
        reply = m_network.sendCustomRequest(net, method, static_cast<QIODevice*>(nullptr));

    request.reply = reply;
    (void)takeBody(request);  // a redirect's own body is not the answer
    // The handlers capture the id and look the request up again, so a signal that comes after it
    // was erased finds nothing instead of a dangling reference.
    connect(reply, &QNetworkReply::readyRead, this, [this, rid] { onReadyRead(rid); });
    connect(reply, &QNetworkReply::finished, this, [this, rid] { onFinished(rid); });
}

void HttpClient::onReadyRead(qint64 rid) {
    Request* request = find(rid);
    if (!request || !request->reply) return;
    take(*request, request->reply->readAll());
}

void HttpClient::take(Request& request, const QByteArray& chunk) {
    if (chunk.isEmpty() || request.abort != Abort::None) return;
    const qint64 size = request.body.size() + chunk.size();
    // Room already excludes what this request has counted, so only growth beyond that is compared
    // with it. With a window bound of 100, 60 held by others and 20 here, room is 20; a chunk of
    // 30 makes size 50, and 50 - 20 = 30 does not fit.
    const qint64 room = m_options.maxHeldBytesPerWindow - bytesHeldBy(request.owner.window);
    Abort refusal = Abort::None;
    if (size > m_options.maxResponseBytes)
        refusal = Abort::TooLarge;
    else if (size - request.counted > room)
        refusal = Abort::WindowFull;
    if (refusal != Abort::None) {
        // Recorded before abort(), which runs onFinished at once; that erases the request, so
        // nothing may use it afterwards. When onFinished itself is the caller, reply is already
        // null and it reads the reason on return.
        request.abort = refusal;
        (void)takeBody(request);
        if (request.reply) request.reply->abort();
        return;
    }
    // While bytes fill reserved room the count stays put: with 1000 reserved and 500 arrived it
    // remains 1000. Without a reservation it follows the size.
    qint64 counted = std::max(size, request.counted);
    if (request.body.isEmpty() && request.reply) {
        // Room for the whole announced body, so that it arrives without being moved: counted
        // at once, and only when the window has it.
        const qint64 announced =
            request.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A missing length reads as 0 and reserves nothing. An announced length over a bound is
        // not refused here; the bytes are judged as they arrive.
        if (announced > size && announced <= m_options.maxResponseBytes &&
            announced - request.counted <= room) {
            request.body.reserve(announced);
            counted = announced;
        }
    }
    m_heldBytes[request.owner.window] += counted - request.counted;
    request.counted = counted;
    request.body.append(chunk);
}

bool HttpClient::redirect(qint64 rid, Request& request, QNetworkReply& reply, int status) {
    const QUrl target = redirectTarget(request.hop.url, reply.rawHeader("Location"));
    const QString address = target.toString(QUrl::FullyEncoded);
    // The scope is asked before the redirect rules, so a target outside it fails with the scope's
    // message whatever the status.
    if (!request.scope(address)) {
        request.refusal = permissions::scopeRefusal(address);
        return false;
    }
    RedirectDecision next = followRedirect(request.hop, status, target, request.redirects);
    if (!next.next) {
        request.refusal = next.error;
        return false;
    }
    // Changed only once both checks have passed. startHop then puts a new reply in the request,
    // while onFinished still holds the old one to the end of the call.
    request.hop = std::move(*next.next);
    ++request.redirects;
    startHop(rid, request);
    return true;
}

void HttpClient::onFinished(qint64 rid) {
    Request* request = find(rid);
    if (!request || !request->reply || request->state != State::InFlight) return;
    QNetworkReply* reply = request->reply;
    // Deleted later because this runs inside the reply's own signal and its headers are still read
    // below. Clearing the pointer also keeps take() from aborting a finished reply.
    reply->deleteLater();
    request->reply = nullptr;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (request->abort == Abort::None && status.isValid() && isRedirectStatus(status.toInt()) &&
        reply->hasRawHeader("Location")) {
        if (redirect(rid, *request, *reply, status.toInt())) return;
        request->abort = Abort::RedirectRefused;
    }

    // Collects bytes that readyRead did not deliver. This can still pass a bound and set abort, so
    // it must precede the switch.
    if (request->abort == Abort::None && reply->isOpen()) take(*request, reply->readAll());
    // Held locally so that it outlives erase(), which destroys the request before the failure is
    // answered.
    const std::shared_ptr<Responder> responder = std::move(request->responder);
    QString failure;
    switch (request->abort) {
    case Abort::Cancelled:
        failure = u"request cancelled"_s;
        break;
    case Abort::RedirectRefused:
        failure = request->refusal;
        break;
    case Abort::TooLarge:
        failure = u"response body exceeds %1 bytes"_s.arg(m_options.maxResponseBytes);
        break;
    case Abort::WindowFull:
        failure =
            u"responses held by this window exceed %1 bytes: read or cancel a request first"_s.arg(
                m_options.maxHeldBytesPerWindow);
        break;
    case Abort::None: {
        // A status alone is not enough: a connection lost halfway through a 200 has a status but
        // also a transport error, and fails. A 404 has only a status error and is delivered as an
        // answer.
        if (!status.isValid() ||
            (reply->error() != QNetworkReply::NoError && !isStatusError(reply->error())))
            failure = transportError(*reply);
        break;
    }
    }
    if (!failure.isEmpty()) {
        erase(rid);
        responder->reject(failure);
        return;
    }

    request->state = State::Received;
    if (request->body.capacity() > request->body.size()) {
        // Room reserved or grown for more than arrived is given back.
        request->body.squeeze();
        // With 1000 bytes reserved and 700 arrived, 300 go back to the window. If append merely
        // grew the buffer, counted already equals the size and nothing is returned.
        const qint64 unused = request->counted - request->body.size();
        if (unused > 0) {
            m_heldBytes[request->owner.window] -= unused;
            request->counted = request->body.size();
        }
    }
    QJsonObject answer;
    answer.insert(u"status"_s, status.toInt());
    answer.insert(u"statusText"_s,
                  QString::fromLatin1(
                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    answer.insert(u"url"_s, reply->url().toString(QUrl::FullyEncoded));
    answer.insert(u"headers"_s, responseHeaderPairs(reply->rawHeaderPairs()));
    // JSON numbers are doubles, exact for whole numbers up to 2^53.
    answer.insert(u"rid"_s, double(rid));
    // The request stays in the map with its body, and keeps counting against the window, until it
    // is read, cancelled or dropped.
    responder->resolve(answer);
}

void HttpClient::readBody(qint64 rid, const RequestOwner& owner, Responder& responder) {
    Request* request = ownedBy(rid, owner, responder);
    if (!request) return;
    if (request->state != State::Received) {
        responder.reject(u"the response of request %1 has not arrived"_s.arg(rid));
        return;
    }
    // The body leaves the request (and the window's count) before it is encoded.
    QByteArray body = takeBody(*request);
    // Erased directly, as takeBody has already settled the count. A second read of the same id is
    // answered as unknown.
    m_requests.erase(rid);
    QByteArray text = body.toBase64();
    // Frees the raw bytes before the text is handed over; Base64 makes 4 characters of every 3
    // bytes, so keeping both would more than double the memory.
    body = QByteArray();
    // Base64 is ASCII: handed over as Latin-1, with no UTF-16 copy on the way.
    responder.resolve(QJsonValue(QLatin1StringView(text)));
}

void HttpClient::cancel(qint64 rid, const RequestOwner& owner, Responder& responder) {
    Request* request = ownedBy(rid, owner, responder);
    if (!request) return;
    switch (request->state) {
    case State::Ready:
        // Kept until its fetch_send, which then fails as cancelled.
        request->state = State::Cancelled;
        break;
    case State::Cancelled:
        break;
    case State::InFlight:
        // The mark comes first because onFinished runs inside abort() and chooses its message by
        // it. The send is therefore rejected before this cancel is answered.
        request->abort = Abort::Cancelled;
        request->reply->abort();  // finishes at once: the pending send is rejected and freed
        break;
    case State::Received:
        erase(rid);
        break;
    }
    responder.resolve(QJsonValue::Null);
}

void HttpClient::drop(const QString& window, const std::function<bool(quint64)>& gone) {
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        Request& request = it->second;
        if (request.owner.window != window || !gone(request.owner.document)) {
            ++it;
            continue;
        }
        if (request.reply) {
            // Without the disconnect, abort() would run onFinished, which erases the very entry
            // the iterator points at.
            request.reply->disconnect(this);
            request.reply->abort();
            request.reply->deleteLater();
        }
        // Taken out before the erase so it can be rejected after the entry is gone. It is null for
        // a request that was never sent or was already answered.
        const std::shared_ptr<Responder> responder = std::move(request.responder);
        (void)takeBody(request);
        it = m_requests.erase(it);
        // Nobody is left to read the answer; it only settles the call.
        if (responder) responder->reject(u"request cancelled"_s);
    }
}

}  // namespace vexal::plugins
