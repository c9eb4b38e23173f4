/*
 * Turns page commands into calls on one HttpClient and decides which documents may still own
 * requests. A fetch is parsed, checked against its grants and then against the document's liveness
 * before it is registered; the other commands act on the id that fetch returned. The per-window
 * record of current and gone documents is shared by handle() and the page notifications, which may
 * come in either order. start() must run before commands are accepted.
 */
#include "plugins/http_plugin.h"

#include "contract/app_context.h"
#include "contract/args.h"
#include "contract/services.h"

#include <QDir>

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

// The scope of one fetch. The grants are copied: redirects are checked long after the call.
HttpClient::ScopeCheck scopeOf(std::shared_ptr<const permissions::PermissionTable> table,
                               const std::vector<const permissions::Grant*>& grants) {
    std::vector<permissions::Grant> copies;
    for (const permissions::Grant* grant : grants) copies.push_back(*grant);
    return [table = std::move(table), copies = std::move(copies)](const QString& url) {
        // The pointers are rebuilt on each call: copying the lambda copies the grants to new
        // addresses, so stored pointers would still refer to the old ones.
        std::vector<const permissions::Grant*> pointers;
        for (const permissions::Grant& grant : copies) pointers.push_back(&grant);
        return permissions::scopeAllows(*table, pointers, url);
    };
}

}  // namespace

HttpPlugin::HttpPlugin(HttpClient::Options options) : m_options(std::move(options)) {}

HttpPlugin::~HttpPlugin() = default;

void HttpPlugin::setup(const AppContext& context, ShellServices& services) {
    start(context.permissions, services.appLocalDataDir());
}

void HttpPlugin::start(permissions::PermissionTable table, const QString& cookieFolder) {
    // Shared with the scope of each open request, which keeps the table alive for as long as that
    // request may be redirected.
    m_table = std::make_shared<const permissions::PermissionTable>(std::move(table));
    HttpClient::Options options = m_options;
    // Replaces any cookie file given in the constructor's options.
    options.cookieFile = QDir(cookieFolder).filePath(u".cookies"_s);
    m_client = std::make_unique<HttpClient>(std::move(options));
}

bool HttpPlugin::isLive(const QString& windowLabel, quint64 document) {
    Window& window = m_windows[windowLabel];
    // With current at 5 and nothing gone, document 4 is refused and 5 accepted. Once documents up
    // to 5 are gone, 5 is refused too and 6 is the first accepted.
    if (document < window.current || (window.goneUpTo != 0 && document <= window.goneUpTo))
        return false;
    // A newer document than announced: its start is on its way; the older ones are gone.
    if (document > window.current) documentStarted(windowLabel, document);
    return true;
}

void HttpPlugin::documentStarted(const QString& windowLabel, quint64 document) {
    Window& window = m_windows[windowLabel];
    // A late notice for an older document changes nothing. A repeat for the current one is
    // harmless, since only requests of lower documents are dropped.
    if (document < window.current) return;
    window.current = document;
    if (m_client)
        m_client->drop(windowLabel, [document](quint64 owner) { return owner < document; });
}

void HttpPlugin::documentsGone(const QString& windowLabel, quint64 lastDocument) {
    Window& window = m_windows[windowLabel];
    // Both marks only rise, so a late notice cannot bring a document back. Raising current also
    // covers documents whose start was never announced.
    window.goneUpTo = std::max(window.goneUpTo, lastDocument);
    window.current = std::max(window.current, lastDocument);
    if (m_client)
        m_client->drop(windowLabel,
                       [lastDocument](quint64 owner) { return owner <= lastDocument; });
}

void HttpPlugin::handle(const QString& command, const Invocation& inv,
                        const std::vector<const permissions::Grant*>& grants) {
    Responder& answer = *inv.responder;
    if (!m_client) {
        answer.reject(u"the HTTP client is not set up"_s);
        return;
    }

    if (command == u"fetch") {
        const QJsonValue config = inv.args.value("clientConfig"_L1);
        if (!config.isObject()) {
            answer.reject(argumentError(command, "clientConfig"_L1, u"expected an object"_s));
            return;
        }
        ParsedHttpRequest parsed = parseHttpRequest(config.toObject());
        if (!parsed.request) {
            answer.reject(parsed.error);
            return;
        }
        // Built from the grants of this call and handed on to the client, so later redirects are
        // judged by the same grants.
        HttpClient::ScopeCheck scope = scopeOf(m_table, grants);
        // Both the page's text and the form that is actually requested must be in the scope.
        const QString url = parsed.request->url;
        if (!scope(url) || !scope(parsed.request->parsedUrl.toString(QUrl::FullyEncoded))) {
            answer.reject(permissions::scopeRefusal(url));
            return;
        }
        // Checked before registering, because the drop for a departed document has already run and
        // would not free a request added after it.
        if (!isLive(inv.windowLabel, inv.document)) {
            // The page that asked is gone: nobody would ever read or cancel this request.
            answer.reject(u"request cancelled"_s);
            return;
        }
        auto added = m_client->add(std::move(*parsed.request), std::move(scope),
                                   {inv.windowLabel, inv.document});
        if (const qint64* rid = std::get_if<qint64>(&added))
            answer.resolve(double(*rid));
        else
            answer.reject(std::get<QString>(added));
        return;
    }

    // The remaining commands share this argument, so a missing id is reported before an unknown
    // command is.
    const std::optional<qint64> rid = ridArg(inv.args);
    if (!rid) {
        answer.reject(argumentError(command, "rid"_L1, u"expected a resource id"_s));
        return;
    }
    // The owner comes from the invocation, not from the page's arguments, so a page cannot claim
    // another's request by sending its id.
    const RequestOwner owner{inv.windowLabel, inv.document};
    if (command == u"fetch_send")
        m_client->send(*rid, owner, inv.responder);
    else if (command == u"fetch_read_body")
        m_client->readBody(*rid, owner, answer);
    else if (command == u"fetch_cancel")
        m_client->cancel(*rid, owner, answer);
    else
        answer.reject(u"unknown command plugin:http|%1"_s.arg(command));
}

}  // namespace vexal::plugins
