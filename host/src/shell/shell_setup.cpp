#include "shell/shell_setup.h"

#include "assets/serve.h"
#include "config/page_origin.h"

namespace vexal::shell {

namespace {

WindowSpec configuredWindow(const config::WindowConfig& w, const config::BuildConfig& build) {
    WindowSpec s;
    s.label = w.label;
    s.url = config::windowPageUrl(w.page, build.useDevServer, build.devUrl);
    s.title = w.title;
    s.defaultLogicalSize = QSize(w.size.width, w.size.height);
    s.decorations = w.decorations;
    s.resizable = w.resizable;
    s.fullscreen = w.fullscreen;
    s.maximized = w.maximized;
    s.visible = w.visible;
    s.focus = w.focus;
    s.alwaysOnTop = w.alwaysOnTop;
    s.background = w.transparent ? Background::Transparent : Background::Default;
    return s;
}

}  // namespace

ShellSetup setupFromContext(const AppContext& context) {
    const config::AppConfig& c = context.config;
    ShellSetup s;
    s.productName = c.identity.productName;
    s.version = c.identity.version;
    s.identifier = c.identity.identifier;
    std::optional<QUrl> dev;
    if (c.build.useDevServer) dev = QUrl(c.build.devUrl);
    s.origin = PageOrigin(QUrl(config::pageOrigin() + QStringLiteral("/")), dev);
    for (const auto& w : c.windows)
        if (w.createAtStartup) s.startupWindows.push_back(configuredWindow(w, c.build));
    s.permissions = &context.permissions;
    if (const assets::AssetTable* table = context.assets) {
        s.serve = [table](const QString& url, const QString&) {
            const assets::ServeResult r = assets::serve(*table, url, config::pageOrigin());
            return PageReply{r.status, r.body, r.contentType.toUtf8()};
        };
    }
    s.windowIconRgba = c.defaultWindowIcon.rgba;
    s.windowIconSize = QSize(c.defaultWindowIcon.width, c.defaultWindowIcon.height);
    return s;
}

}  // namespace vexal::shell
