/*
 * Two checks without side effects: one detects that the sandbox is switched off, the other turns
 * the system's state into a message unless told that it is.
 */
#include "shell/sandbox_check.h"

namespace vexal::shell {

bool sandboxSwitchedOff(bool disableVariableSet, const QString& chromiumFlags,
                        const QStringList& arguments) {
    static const QString kNoSandbox = QStringLiteral("--no-sandbox");
    if (disableVariableSet) return true;
    // Compares whole words, so a longer flag that merely begins with --no-sandbox does not count.
    if (chromiumFlags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(kNoSandbox)) return true;
    return arguments.contains(kNoSandbox);
}

std::optional<QString> sandboxProblem(const SandboxSystem& system, bool switchedOff) {
    // Comes first: with the sandbox off, neither root nor missing namespaces matters.
    if (switchedOff) return std::nullopt;
    // Root is reported ahead of namespaces when both apply.
    if (system.runningAsRoot)
        return QStringLiteral(
            "the page renderers' sandbox does not start for root: start Norvik Vexal as an "
            "ordinary user");
    if (!system.userNamespaces)
        return QStringLiteral(
            "the page renderers' sandbox cannot start: this system does not let an ordinary user "
            "create user namespaces (where AppArmor restricts them, as on Ubuntu 24.04 and later, "
            "the profile /etc/apparmor.d/norvik-vexal that the package installs allows it: "
            "reinstall the package)");
    return std::nullopt;
}

}  // namespace vexal::shell
