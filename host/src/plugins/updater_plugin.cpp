/*
 * Answers the updater commands without asking a server. setup() hands the build's settings to
 * configure(), checkAddresses() fills the endpoint templates from them, and handle() settles each
 * command at once, with null for a check and a rejection for the rest.
 */
#include "plugins/updater_plugin.h"

#include "config/updater_endpoint.h"
#include "contract/app_context.h"

#include <QSysInfo>

namespace vexal::plugins {

using namespace Qt::StringLiterals;

QString updaterTarget() {
#if defined(Q_OS_WIN)
    return u"windows"_s;
#elif defined(Q_OS_MACOS)
    return u"macos"_s;
#else
    // Any platform that is neither Windows nor macOS lands here.
    return u"linux"_s;
#endif
}

QString updaterArch() {
    // The architecture the build was made for, not the machine's: a 32-bit x86 build on a 64-bit
    // PC gives "i386", so "i686" here.
    const QString arch = QSysInfo::buildCpuArchitecture();
    if (arch == u"i386") return u"i686"_s;
    if (arch == u"arm64") return u"aarch64"_s;
    if (arch == u"arm") return u"armv7"_s;
    return arch;  // "x86_64" and the rest keep Qt's name
}

void UpdaterPlugin::setup(const AppContext& context, ShellServices&) {
    configure(context.config.updater, context.config.identity.version);
}

void UpdaterPlugin::configure(config::UpdaterConfig settings, QString currentVersion) {
    m_settings = std::move(settings);
    m_currentVersion = std::move(currentVersion);
}

// Computed afresh on each call, so a later configure() takes effect; no endpoints give an empty
// list.
QStringList UpdaterPlugin::checkAddresses() const {
    QStringList out;
    for (const QString& endpoint : m_settings.endpoints)
        out << config::fillUpdaterEndpoint(endpoint, updaterTarget(), updaterArch(),
                                           m_currentVersion);
    return out;
}

void UpdaterPlugin::handle(const QString& command, const Invocation& inv,
                           const std::vector<const permissions::Grant*>&) {
    Responder& answer = *inv.responder;
    if (command == u"check") {
        // The addresses are filled as a check would use them, but no server is asked: updates
        // are not part of this application's running. null: no update available.
        (void)checkAddresses();
        answer.resolve(QJsonValue::Null);
    } else if (command == u"download" || command == u"install" ||
               command == u"download_and_install") {
        answer.reject(u"no update is pending: no check has found an update"_s);
    } else {
        // Rejected rather than ignored, so that the caller still gets an answer.
        answer.reject(u"unknown command plugin:updater|%1"_s.arg(command));
    }
}

}  // namespace vexal::plugins
