#pragma once
// The HTTP client service for pages (family "http"): checks each request's address against the
// scope of the grants that allowed the "fetch" and hands the request to the HttpClient, as a
// request of the calling page. Follows the pages' lifecycle: a page's requests go when it goes,
// and a call that arrives from a page already gone registers nothing.
#include "contract/plugin.h"
#include "permissions/permissions.h"
#include "plugins/http_client.h"

#include <map>
#include <memory>

namespace vexal::plugins {

class HttpPlugin final : public Plugin {
public:
    explicit HttpPlugin(HttpClient::Options options = {});
    ~HttpPlugin() override;

    QString family() const override { return QStringLiteral("http"); }
    void setup(const AppContext& context, ShellServices& services) override;
    void handle(const QString& command, const Invocation& inv,
                const std::vector<const permissions::Grant*>& grants) override;
    void documentStarted(const QString& windowLabel, quint64 document) override;
    void documentsGone(const QString& windowLabel, quint64 lastDocument) override;

    // Checks addresses against the scopes of `table` and keeps cookies in ".cookies" inside
    // `cookieFolder` (setup() passes the context's table and the local per-user data folder).
    void start(permissions::PermissionTable table, const QString& cookieFolder);

    HttpClient* client() { return m_client.get(); }

private:
    // What is known of one window's documents.
    struct Window {
        quint64 current = 0;   // the newest document seen
        quint64 goneUpTo = 0;  // documents up to this one are gone
    };
    // False for a call from a document that is known to be gone.
    bool isLive(const QString& windowLabel, quint64 document);

    std::map<QString, Window> m_windows;
    HttpClient::Options m_options;
    std::shared_ptr<const permissions::PermissionTable> m_table;
    std::unique_ptr<HttpClient> m_client;
};

}  // namespace vexal::plugins
