#include "startup/context_factory.h"

#include "assets/embedded_assets.h"

#include <QUrl>

namespace vexal {

AppContext buildAppContext() {
    AppContext context;
    context.config = config::makeAppConfig();
    // The permission table's loopback scope follows a plain-HTTP API base URL (the local game
    // server); an HTTPS API lies in the operator's domain scope.
    const QUrl api(context.config.apiBaseUrl);
    const QString loopbackHost = api.scheme() == QLatin1String("http") && !api.host().isEmpty()
                                     ? api.host()
                                     : QStringLiteral("localhost");
    context.permissions = permissions::buildPermissionTable(context.config.apiDomain, loopbackHost);
    context.assets = &assets::embeddedAssets();
    context.scriptHashes = assets::embeddedScriptHashes();
    return context;
}

}  // namespace vexal
