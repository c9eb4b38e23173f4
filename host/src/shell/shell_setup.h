#pragma once
// What the window shell runs with, taken from the application context: identity, the page
// origin, the windows to open at start-up, the permission table and the page server.
#include "config/page_origin.h"
#include "contract/app_context.h"
#include "permissions/permissions.h"
#include "shell/window_options.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vexal::shell {

struct PageReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType;
    QByteArray contentSecurityPolicy{};  // sent as the header where Qt allows (6.6 on); empty: none
};
// Answers a request of a web view for `url` under the page scheme; `origin` is the origin of
// the page that asks (for the CORS header).
using PageServer = std::function<PageReply(const QString& url, const QString& origin)>;

// How windows recover from a dead or hung page renderer.
struct RecoverySettings {
    std::int64_t minReloadIntervalMs = 5000;  // reloads after renderer failures, at most this often
    int probeIntervalMs = 5000;               // how often a window checks that its page answers
    std::int64_t hangLimitMs = 30000;         // an unanswered check this old means a hung renderer
};

struct ShellSetup {
    QString productName;
    QString version;
    QString identifier;
    config::PageOrigin origin;  // the embedded pages unless the build uses the dev server
    std::vector<WindowOptions> startupWindows;
    const permissions::PermissionTable* permissions = nullptr;  // outlives the run
    PageServer serve;
    RecoverySettings recovery;
    QByteArray windowIconRgba;  // 32 x 32 RGBA, empty for none
    QSize windowIconSize;
};

// The setup of the application context (which must outlive the run).
ShellSetup setupFromContext(const AppContext& context);

}  // namespace vexal::shell
