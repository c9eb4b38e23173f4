#pragma once
// The update service (family "updater"): configured with the update endpoints and key of the
// build and registered, but idle. Nothing in the application triggers it; a "check" fills the
// endpoint addresses and reports that no update is available without contacting any server,
// so no update is ever downloaded or installed.
#include "config/app_config.h"
#include "contract/plugin.h"

#include <QStringList>

namespace vexal::plugins {

// The update target of this build: "windows", "linux" or "macos".
QString updaterTarget();
// The processor architecture of this build in the updater's words: "x86_64", "i686",
// "aarch64", "armv7".
QString updaterArch();

class UpdaterPlugin final : public Plugin {
public:
    QString family() const override { return QStringLiteral("updater"); }
    void setup(const AppContext& context, ShellServices& services) override;
    void handle(const QString& command, const Invocation& inv,
                const std::vector<const permissions::Grant*>& grants) override;

    // Takes the updater settings and the running version (setup() passes the configuration's).
    void configure(config::UpdaterConfig settings, QString currentVersion);

    const config::UpdaterConfig& settings() const { return m_settings; }
    // The addresses a check would ask, filled for this build and version.
    QStringList checkAddresses() const;

private:
    config::UpdaterConfig m_settings;
    QString m_currentVersion;
};

}  // namespace vexal::plugins
