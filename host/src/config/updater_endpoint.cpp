/*
 * Turns the configured update address templates into usable addresses. updaterEndpoints() fills
 * each template of a freshly built configuration, and updaterEndpoint() takes the first result.
 */
#include "config/updater_endpoint.h"

#include "config/app_config.h"

#include <QRegularExpression>

namespace vexal::config {

// Values go in as they are, without percent-encoding. Ignoring case covers the name too, so
// %7b%7bTARGET%7d%7d is filled while {{TARGET}} is not.
static QString replacePlaceholder(QString text, const QString& name, const QString& value) {
    text.replace(QStringLiteral("{{") + name + QStringLiteral("}}"), value);
    // Percent-encoded braces: %7B%7Bname%7D%7D, hex digits in either case.
    const QRegularExpression encoded(
        QStringLiteral("%7B%7B") + QRegularExpression::escape(name) + QStringLiteral("%7D%7D"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(encoded, value);
    return text;
}

QString fillUpdaterEndpoint(const QString& endpointTemplate, const QString& target,
                            const QString& arch, const QString& currentVersion) {
    // The replacements run in turn over the same text, so a version containing {{arch}} would
    // itself be changed by the last one.
    QString url =
        replacePlaceholder(endpointTemplate, QStringLiteral("current_version"), currentVersion);
    url = replacePlaceholder(url, QStringLiteral("target"), target);
    return replacePlaceholder(url, QStringLiteral("arch"), arch);
}

QStringList updaterEndpoints(const QString& target, const QString& arch,
                             const QString& currentVersion) {
    QStringList out;
    // The range is a member of a temporary; binding to it keeps the whole AppConfig alive until
    // the loop ends.
    for (const QString& t : makeAppConfig().updater.endpoints)
        out << fillUpdaterEndpoint(t, target, arch, currentVersion);
    return out;
}

QString updaterEndpoint(const QString& target, const QString& arch, const QString& currentVersion) {
    const QStringList all = updaterEndpoints(target, arch, currentVersion);
    // first() needs a non-empty list, so no configured endpoint gives an empty string.
    return all.isEmpty() ? QString() : all.first();
}

}  // namespace vexal::config
