#include "config/app_config.h"

#include "config/build_settings.h"
#include "config/window_icon.h"

#include <QJsonArray>

namespace vexal::config {

namespace {

const QString kProductName = QStringLiteral("Norvik Vexal");

WindowConfig mainWindowConfig() {
    WindowConfig w;
    w.label = QStringLiteral("main");
    w.createAtStartup = true;
    w.page = QStringLiteral("index.html");
    w.title = kProductName;
    w.size = {500, 600};
    w.center = true;
    w.decorations = false;
    w.transparent = true;
    w.shadow = true;
    w.resizable = w.maximizable = w.minimizable = w.closable = true;
    w.visible = true;
    w.focus = true;
    w.skipTaskbar = false;
    w.dragDropEnabled = true;
    w.zoomHotkeysEnabled = false;
    w.useHttpsScheme = true;
    return w;
}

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
        {QStringLiteral("windows"), QJsonObject{{QStringLiteral("installMode"), windowsInstallMode}}},
    };
}

AppConfig makeAppConfig() {
    AppConfig c;
    c.identity = {
        .productName = kProductName,
        .description = kProductName,
        .packageName = QStringLiteral("Vexal"),
        .version = QString::fromLatin1(build::kVersion),
        .identifier = QString::fromUtf8(build::kIdentifier),
    };
    c.versionBlock = {
        .productName = kProductName,
        .fileDescription = kProductName,
        .companyName = QStringLiteral("norvik"),
        .fileVersion = QStringLiteral("0.1.0"),
        .productVersion = QStringLiteral("0.1.0"),
        .fileVersionNumber = {0, 1, 1, 0},
        .productVersionNumber = {0, 1, 1, 0},
    };
    c.windows = {mainWindowConfig()};
    c.build = {
        .useDevServer = build::kUseDevServer,
        .devUrl = QStringLiteral("http://localhost:1430"),
        .frontendDist = QStringLiteral("../dist"),
    };
    c.bundleIcons = {
        QStringLiteral("icons/32x32.png"), QStringLiteral("icons/128x128.png"),
        QStringLiteral("icons/128x128@2x.png"), QStringLiteral("icons/icon.icns"),
        QStringLiteral("icons/icon.ico"),
    };
    c.updateServer = QString::fromUtf8(build::kUpdateServer);
    c.updater = {
        .endpoints = {c.updateServer +
                      QStringLiteral("/update/norvik/vexal/{{target}}-{{arch}}/{{current_version}}")},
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

const WindowConfig* mainWindow(const AppConfig& config) {
    for (const auto& w : config.windows) {
        if (w.label == QLatin1String("main")) return &w;
    }
    return nullptr;
}

}  // namespace vexal::config
