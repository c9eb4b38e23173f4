/*
 * Registers four commands that each answer a string fixed at registration.
 */
#include "shell/app_commands.h"

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

void addAppCommands(CommandTable& table, const AppIdentity& app) {
    const QString family = u"app"_s;
    // The value is copied into the command, so `app` need not outlive this call.
    const auto answer = [](QString value) {
        return [value = std::move(value)](const Invocation& inv) { inv.responder->resolve(value); };
    };
    table.add(family, u"version"_s, answer(app.version));
    table.add(family, u"name"_s, answer(app.productName));
    table.add(family, u"identifier"_s, answer(app.identifier));
    // The version of Qt loaded at run time, not the one compiled against.
    table.add(family, u"shell_version"_s, answer(QString::fromLatin1(qVersion())));
}

}  // namespace vexal::shell
