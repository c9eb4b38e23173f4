#pragma once
// The permission table of the host's service commands, the check of an invocation against it,
// and the HTTP scope that limits the addresses the HTTP client may request for a page.
//
// Service commands are named "plugin:<family>|<command>". Application commands (no "plugin:"
// prefix) are not in the table and are never refused here.
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vexal::permissions {

// One entry in the grant list of a command.
struct Grant {
    QStringList windowPatterns;   // label globs; the grant covers a window whose label matches one
    QStringList webviewPatterns;  // label globs for the web view's label (unused by the table)
    bool localOrigin = true;      // covers pages of the host's own page origin only; a grant
                                  // with false covers nothing (remote origins are not granted)
    std::optional<int> scope;     // command scope number used when this grant allows the call
    QString name;                 // "all-windows" or "main-window"
};

// An address pattern in URL Pattern syntax, e.g. "https://*.norvik.bet/*".
struct ScopeEntry {
    QString url;
};

struct Scope {
    std::vector<ScopeEntry> allow;
    std::vector<ScopeEntry> deny;
};

struct PermissionTable {
    std::map<QString, std::vector<Grant>> allowed;  // command name -> grants
    std::map<QString, std::vector<Grant>> denied;   // command name -> grants (empty here)
    std::map<int, Scope> scopes;                    // scope number -> scope
};

// The fixed table: the all-windows grant ("*") and the main-window grant ("main"); the HTTP
// commands carry scopes 1-4 (all windows) and 5-8 (main), each allowing
// "http://<loopbackHost>:3000/*" and "https://*.<apiDomain>/*".
PermissionTable buildPermissionTable(const QString& apiDomain,
                                     const QString& loopbackHost = QStringLiteral("localhost"));

// The label of the main window, the one window that may act on other windows.
QString mainWindowLabel();

// Whether a command from window `caller` may act on window `target` (close it, maximize it,
// change its settings): the main window may act on any window, every other window only on
// itself. Questions about a window are not acting on it.
bool mayActOn(const QString& caller, const QString& target);

struct CheckResult {
    bool allowed = false;
    std::vector<const Grant*> grants;  // the grants that cover the call (point into the table)
    QString error;                     // set when refused: "Command <name> not allowed by ACL"
};

// Checks a page's invocation of `command` from the window `windowLabel` / web view
// `webviewLabel`. `pageIsLocalOrigin` says whether the calling page is served from the host's
// own page origin. Application commands are allowed with no grants.
CheckResult check(const PermissionTable& table, const QString& command, const QString& windowLabel,
                  const QString& webviewLabel, bool pageIsLocalOrigin);

// Whether `url` may be requested under the scopes named by `grants` (the grants that allowed
// the fetch): refused when any deny entry matches, allowed when an allow entry matches.
bool scopeAllows(const PermissionTable& table, const std::vector<const Grant*>& grants,
                 const QString& url);

// The error text of a fetch refused by the scope.
QString scopeRefusal(const QString& url);

// The loopback names that a plain-http API base URL may use: the game server run on the
// operator's own computer ("localhost", "127.0.0.1"; case-insensitive).
bool isLoopbackHost(const QString& host);

// Why the pages cannot reach the game server at `apiBaseUrl` under the HTTP scope of a build
// with `apiDomain` (the table built as start-up builds it: a plain-http base URL names the
// loopback host): plain http to a host that is not a loopback name, a request (the base URL
// followed by an endpoint path) that the scope refuses, or a query or fragment that the
// endpoint paths would land in. Empty when the pages can. The configure step applies the same
// rule (permissions/cmake/api_base_url.cmake) to the build setting.
QString apiBaseUrlProblem(const QString& apiBaseUrl, const QString& apiDomain);

}  // namespace vexal::permissions
