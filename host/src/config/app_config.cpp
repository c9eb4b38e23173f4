/*
 * Assembles the host's configuration from build constants and fixed values in one call,
 * makeAppConfig(), which builds a new record each time. The update address stays a template in
 * that record. fillUpdaterEndpoint() completes it later with the target, arch and version.
 */
#include "config/app_config.h"

#include "config/build_settings.h"
#include "config/window_icon.h"

#include "common/facts.h"

#include <QJsonArray>

namespace vexal::config {

namespace {

const QString kProductName = QStringLiteral("Norvik Vexal");

WindowConfig mainWindowConfig() {
    WindowConfig w;
    w.label = QString::fromUtf8(facts::kConsoleWindow);
    w.createAtStartup = true;
    w.page = QStringLiteral("index.html");
    w.title = kProductName;
    w.size = {500, 600};
    w.decorations = false;
    w.transparent = true;
    w.resizable = true;
    w.visible = true;
    w.focus = true;
    return w;
}

// fromRawData() wraps the embedded pixels without copying them, so they must outlive every copy of
// the returned icon.
WindowIcon defaultIcon() {
    const EmbeddedIcon icon = embeddedWindowIcon();
    return {icon.width, icon.height,
            QByteArray::fromRawData(reinterpret_cast<const char*>(icon.rgba),
                                    static_cast<qsizetype>(icon.size))};
}

}  // namespace

QJsonObject UpdaterConfig::toJson() const {
    return QJsonObject{
        {QStringLiteral("endpoints"), QJsonArray::fromStringList(endpoints)},
        {QStringLiteral("pubkey"), pubkey},
        {QStringLiteral("windows"),
         QJsonObject{{QStringLiteral("installMode"), windowsInstallMode}}},
    };
}

AppConfig makeAppConfig() {
    AppConfig c;
    c.identity = {
        .productName = kProductName,
        .version = QString::fromLatin1(build::kVersion),
        .identifier = QString::fromUtf8(build::kIdentifier),
    };
    c.windows = {mainWindowConfig()};
    // devUrl is filled in even when useDevServer is off; PageOrigin::of() reads it only when the
    // flag is on.
    c.build = {
        .useDevServer = build::kUseDevServer,
        .devUrl = QStringLiteral("http://localhost:1430"),
    };
    c.updateServer = QString::fromUtf8(build::kUpdateServer);
    c.updater = {
        .endpoints = {c.updateServer +
                      QStringLiteral(
                          "/update/norvik/vexal/{{target}}-{{arch}}/{{current_version}}")},
        .pubkey = QString::fromLatin1(build::kUpdaterPubkey),
        .windowsInstallMode = QStringLiteral("passive"),
    };
    c.defaultWindowIcon = defaultIcon();
    c.apiBaseUrl = QString::fromUtf8(build::kApiBaseUrl);
    c.apiDomain = QString::fromUtf8(build::kApiDomain);
    c.sntpHost = QString::fromUtf8(build::kSntpHost);
    c.sntpPort = build::kSntpPort;
    return c;
}

}  // namespace vexal::config
