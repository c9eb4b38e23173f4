/*
 * Copies the identity, startup windows, icon and page origin out of the context, and wraps the
 * asset table in a function that answers page requests.
 */
#include "shell/shell_setup.h"

#include "assets/serve.h"
#include "common/facts.h"

namespace vexal::shell {

ShellSetup setupFromContext(const AppContext& context) {
    const config::AppConfig& c = context.config;
    ShellSetup s;
    s.productName = c.identity.productName;
    s.version = c.identity.version;
    s.identifier = c.identity.identifier;
    s.origin = config::PageOrigin::of(c.build);
    for (const auto& w : c.windows)
        if (w.createAtStartup) s.startupWindows.push_back(configuredWindow(w, s.origin));
    s.permissions = &context.permissions;
    // Without an asset table `serve` stays empty, and calling an empty std::function throws.
    if (const assets::AssetTable* table = context.assets) {
        // Keeps the table's pointer and ignores the asking page's origin: the host's own origin is
        // passed on instead.
        s.serve = [table](const QString& url, const QString&) {
            const assets::ServeResult r = assets::serve(*table, url, config::PageOrigin::origin());
            // The policy every page also carries as its <meta> (the page build writes it).
            static const QByteArray policy(facts::kContentSecurityPolicy.data(),
                                           qsizetype(facts::kContentSecurityPolicy.size()));
            return PageReply{r.status, r.body, r.contentType.toUtf8(), policy};
        };
    }
    s.windowIconRgba = c.defaultWindowIcon.rgba;
    s.windowIconSize = QSize(c.defaultWindowIcon.width, c.defaultWindowIcon.height);
    return s;
}

}  // namespace vexal::shell
