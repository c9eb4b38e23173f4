#pragma once
// The compiled-in configuration record: identity, the windows opened at start-up, where pages
// load from, the updater settings, the window icon and the build settings the host's parts
// share. Built once by makeAppConfig() and read-only afterwards. It holds only what the host
// reads; the Windows version block lives in app/version.rc.in.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vexal::config {

struct Identity {
    QString productName;  // also the window title and the executable's name
    QString version;      // reported to pages and sent to the update service
    QString identifier;   // names the per-user data folders
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// One window of the configuration's window list. Members left at their defaults mean "the
// shell's default".
struct WindowConfig {
    QString label;
    bool createAtStartup = true;
    QString page;  // path of the page under the page origin ("index.html" is the root)
    QString title;
    Size size;  // logical pixels (times the monitor's scale factor); centred
    bool decorations = true;
    bool transparent = false;
    bool resizable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool visible = true;
    bool focus = true;
    bool alwaysOnTop = false;
};

struct BuildConfig {
    bool useDevServer = false;  // development build: pages come from devUrl
    QString devUrl;
};

struct UpdaterConfig {
    QStringList endpoints;       // address templates with {{target}}, {{arch}}, {{current_version}}
    QString pubkey;              // Base64 of a minisign public-key text
    QString windowsInstallMode;  // "passive"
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
    std::vector<WindowConfig> windows;  // exactly one: "main"
    BuildConfig build;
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

}  // namespace vexal::config
