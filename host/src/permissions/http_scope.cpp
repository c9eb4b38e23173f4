/*
 * Decides whether a URL lies within the HTTP scopes named by a call's grants. The scopes are
 * pooled first, then every deny entry is tried before any allow entry, so a denial in one scope
 * overrides an allowance in another.
 */
#include "permissions/permissions.h"
#include "permissions/url_pattern.h"

namespace vexal::permissions {
namespace {

bool anyEntryMatches(const std::vector<ScopeEntry>& entries, const QString& url) {
    for (const ScopeEntry& entry : entries) {
        if (urlPatternMatches(entry.url, url)) return true;
    }
    return false;
}

}  // namespace

bool scopeAllows(const PermissionTable& table, const std::vector<const Grant*>& grants,
                 const QString& url) {
    std::vector<const Scope*> scopes;
    for (const Grant* grant : grants) {
        // A grant without a scope number, or with one the table lacks, adds nothing; if no scope
        // is left, the URL is refused.
        if (!grant->scope) continue;
        const auto found = table.scopes.find(*grant->scope);
        if (found != table.scopes.end()) scopes.push_back(&found->second);
    }
    for (const Scope* scope : scopes) {
        if (anyEntryMatches(scope->deny, url)) return false;
    }
    for (const Scope* scope : scopes) {
        if (anyEntryMatches(scope->allow, url)) return true;
    }
    return false;
}

QString scopeRefusal(const QString& url) {
    return QStringLiteral("url not allowed on the configured scope: ") + url;
}

}  // namespace vexal::permissions
