/*
 * Tests a configured API base URL by building the permission table for it and putting a sample
 * login request through the same check() and scopeAllows() that judge a command and its URL. The
 * first problem found is returned as text.
 */
#include "permissions/permissions.h"

#include "common/facts.h"

#include <QUrl>

namespace vexal::permissions {

bool isLoopbackHost(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1");
}

QString apiBaseUrlProblem(const QString& apiBaseUrl, const QString& apiDomain) {
    // Tested on the raw text, since paths are appended to it as a string: after a "?" they would
    // become part of the query.
    if (apiBaseUrl.contains(u'?') || apiBaseUrl.contains(u'#'))
        return QStringLiteral("it has a query or fragment, where the endpoint paths would land");
    const QUrl url(apiBaseUrl);
    const bool plain = url.scheme() == QLatin1String("http");
    if (plain && !isLoopbackHost(url.host()))
        return QStringLiteral("plain http is allowed only to the loopback host");
    // As start-up builds the table: the loopback entry follows a plain-http base URL.
    const PermissionTable table =
        buildPermissionTable(apiDomain, plain ? url.host() : QStringLiteral("localhost"));
    const QString request = apiBaseUrl + QStringLiteral("/auth/login");
    // The console and a display window.
    const QString display = QString::fromUtf8(facts::kDisplayWindowPrefix) + u'1';
    // The two labels are covered by different sets of grants, so both must pass.
    for (const QString& window : {mainWindowLabel(), display}) {
        const CheckResult fetch =
            check(table, QStringLiteral("plugin:http|fetch"), window, window, true);
        if (!fetch.allowed || !scopeAllows(table, fetch.grants, request))
            return QStringLiteral("its requests are outside the HTTP scope");
    }
    return {};
}

}  // namespace vexal::permissions
