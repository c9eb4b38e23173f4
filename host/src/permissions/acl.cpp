/*
 * Decides whether a window may call a command, using the grants listed under the command's name in
 * the permission table. Denying grants are looked at first, then the allowing ones, and a command
 * that no grant covers is refused. The allowing grants go back to the caller, which needs them for
 * the HTTP scope check.
 */
#include "permissions/label_glob.h"
#include "permissions/permissions.h"

#include "common/facts.h"

namespace vexal::permissions {
namespace {

bool anyMatches(const QStringList& patterns, const QString& label) {
    for (const QString& pattern : patterns) {
        if (globMatch(pattern, label)) return true;
    }
    return false;
}

bool covers(const Grant& grant, const QString& windowLabel, const QString& webviewLabel,
            bool pageIsLocalOrigin) {
    // Both must hold: a page from another origin is covered by no grant, whatever its window is
    // called.
    if (!grant.localOrigin || !pageIsLocalOrigin) return false;
    // Either label is enough. An empty pattern list matches nothing, so a grant without web-view
    // patterns depends on the window label alone.
    return anyMatches(grant.windowPatterns, windowLabel) ||
           anyMatches(grant.webviewPatterns, webviewLabel);
}

std::vector<const Grant*> coveringGrants(const std::map<QString, std::vector<Grant>>& grants,
                                         const QString& command, const QString& windowLabel,
                                         const QString& webviewLabel, bool pageIsLocalOrigin) {
    std::vector<const Grant*> found;
    const auto entry = grants.find(command);
    if (entry == grants.end()) return found;
    for (const Grant& grant : entry->second) {
        // Points into the table's own vector, so the table must outlive the result and stay
        // unchanged while it is used.
        if (covers(grant, windowLabel, webviewLabel, pageIsLocalOrigin)) found.push_back(&grant);
    }
    return found;
}

CheckResult refused(const QString& command) {
    return CheckResult{
        false, {}, QStringLiteral("Command ") + command + QStringLiteral(" not allowed by ACL")};
}

}  // namespace

QString mainWindowLabel() { return QString::fromUtf8(facts::kConsoleWindow); }

bool mayActOn(const QString& caller, const QString& target) {
    return caller == target || caller == mainWindowLabel();
}

CheckResult check(const PermissionTable& table, const QString& command, const QString& windowLabel,
                  const QString& webviewLabel, bool pageIsLocalOrigin) {
    if (!command.startsWith(QStringLiteral("plugin:"))) return CheckResult{true, {}, {}};

    // A single covering denial refuses the command, even if allowing grants cover it too.
    if (!coveringGrants(table.denied, command, windowLabel, webviewLabel, pageIsLocalOrigin)
             .empty())
        return refused(command);

    std::vector<const Grant*> grants =
        coveringGrants(table.allowed, command, windowLabel, webviewLabel, pageIsLocalOrigin);
    if (grants.empty()) return refused(command);
    return CheckResult{true, std::move(grants), {}};
}

}  // namespace vexal::permissions
