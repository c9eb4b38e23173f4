#pragma once
// The compiled-in configuration record: identity, the main window, flags, build and packaging
// settings and the updater settings. Built once by makeAppConfig() and read-only afterwards.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vexal::config {

struct Identity {
    QString productName;  // also the window title and the executable's name
    QString description;
    QString packageName;
    QString version;      // reported to pages and sent to the update service
    QString identifier;   // names the per-user data folders
};

// What the operating system shows as the executable's properties (Windows resource).
struct VersionBlock {
    QString productName;
    QString fileDescription;
    QString companyName;
    QString fileVersion;     // text
    QString productVersion;  // text
    std::array<std::uint16_t, 4> fileVersionNumber{};
    std::array<std::uint16_t, 4> productVersionNumber{};
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

// One window of the configuration's window list. Members left at their defaults mean "the
// shell's default".
struct WindowConfig {
    QString label;
    bool createAtStartup = true;
    QString page;                     // key of the embedded pages, without the leading "/"
    QString title;
    Size size;                        // logical pixels (times the monitor's scale factor)
    std::optional<Position> position; // none: centred
    bool center = false;
    std::optional<Size> minSize;
    std::optional<Size> maxSize;
    bool preventOverflow = false;
    bool decorations = true;
    bool transparent = false;
    bool shadow = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool visible = true;
    bool focus = true;
    bool alwaysOnTop = false;
    bool alwaysOnBottom = false;
    bool visibleOnAllWorkspaces = false;
    bool skipTaskbar = false;
    bool contentProtected = false;
    bool dragDropEnabled = true;
    bool zoomHotkeysEnabled = false;
    bool useHttpsScheme = false;      // the secure form of the page origin (see pageOrigin())
    bool incognito = false;
    bool browserExtensions = false;
    bool javascriptDisabled = false;
};

struct SecurityConfig {
    std::optional<QString> csp;                           // none: pages are served without one
    QList<QPair<QString, QString>> extraResponseHeaders;  // none
    bool globalScriptingObject = false;                   // no global host object in pages
    bool macOSPrivateApi = true;
    bool linuxDesktopAppId = false;
    bool trayIcon = false;
};

struct BuildConfig {
    bool useDevServer = false;  // development build: pages come from devUrl
    QString devUrl;
    QString frontendDist;       // relative to the host project folder
};

struct UpdaterConfig {
    QStringList endpoints;      // address templates with {{target}}, {{arch}}, {{current_version}}
    QString pubkey;             // Base64 of a minisign public-key text
    QString windowsInstallMode; // "passive"
    // {"endpoints": [...], "pubkey": "...", "windows": {"installMode": "..."}}
    QJsonObject toJson() const;
};

// 32 x 32, 4 bytes per pixel (R, G, B, A), rows top to bottom: 4,096 bytes.
struct WindowIcon {
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

struct AppConfig {
    Identity identity;
    VersionBlock versionBlock;
    std::vector<WindowConfig> windows;  // exactly one: "main"
    SecurityConfig security;
    BuildConfig build;
    QStringList bundleIcons;            // packaging icons, in order
    UpdaterConfig updater;
    WindowIcon defaultWindowIcon;

    // Build settings shared with other parts of the host.
    QString apiBaseUrl;
    QString apiDomain;
    QString sntpHost;
    std::uint16_t sntpPort = 123;
    QString updateServer;
};

// The configuration of this build.
AppConfig makeAppConfig();

// The main window's entry of a configuration (nullptr if the list has none labelled "main").
const WindowConfig* mainWindow(const AppConfig& config);

}  // namespace vexal::config
