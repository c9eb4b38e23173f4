#pragma once
// The HTTP client service for pages (family "http"): checks each request's address against the
// scope of the grants that allowed the "fetch" and hands the request to the HttpClient.
#include "contract/plugin.h"
#include "permissions/permissions.h"
#include "plugins/http_client.h"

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

    // Checks addresses against the scopes of `table` and keeps cookies in ".cookies" inside
    // `cookieFolder` (setup() passes the context's table and the local per-user data folder).
    void start(permissions::PermissionTable table, const QString& cookieFolder);

    HttpClient* client() { return m_client.get(); }

private:
    HttpClient::Options m_options;
    std::shared_ptr<const permissions::PermissionTable> m_table;
    std::unique_ptr<HttpClient> m_client;
};

}  // namespace vexal::plugins
