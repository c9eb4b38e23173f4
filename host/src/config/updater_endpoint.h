#pragma once
// Filling the updater's address templates.
#include <QString>
#include <QStringList>

namespace vexal::config {

// Replaces "{{target}}", "{{arch}}" and "{{current_version}}" in `endpointTemplate`, each
// whether it stands plain or percent-encoded ("%7B%7Btarget%7D%7D", any hex letter case).
QString fillUpdaterEndpoint(const QString& endpointTemplate, const QString& target,
                            const QString& arch, const QString& currentVersion);

// The configured endpoints of this build, filled.
QStringList updaterEndpoints(const QString& target, const QString& arch,
                             const QString& currentVersion);

// The first configured endpoint of this build, filled.
QString updaterEndpoint(const QString& target, const QString& arch, const QString& currentVersion);

}  // namespace vexal::config
