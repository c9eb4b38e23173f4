#include "shell/window_request.h"

#include "shell/json_text.h"

#include <cmath>

namespace vexal::shell {

std::variant<WindowRequest, QString> parseWindowRequest(const QString& command,
                                                        const QJsonObject& args,
                                                        const PageOrigin& origin,
                                                        const QString& defaultTitle) {
    if (!args.value(QStringLiteral("options")).isObject())
        return argumentError(command, QStringLiteral("options"), QStringLiteral("an object"));
    const QJsonObject o = args.value(QStringLiteral("options")).toObject();

    WindowRequest r;
    const auto label = stringArg(o, QStringLiteral("label"));
    if (!label || label->isEmpty())
        return argumentError(command, QStringLiteral("options.label"), QStringLiteral("a non-empty string"));
    r.label = *label;

    const QJsonValue url = o.value(QStringLiteral("url"));
    if (!url.isUndefined() && !url.isNull() && !url.isString())
        return argumentError(command, QStringLiteral("options.url"), QStringLiteral("a string"));
    r.url = origin.resolve(url.isString() ? url.toString() : QStringLiteral("/"));
    if (!r.url.isValid())
        return argumentError(command, QStringLiteral("options.url"), QStringLiteral("a valid address"));

    // Numbers may be given as a pair or not at all; a lone x or width means nothing.
    const auto num = [&](const char* key) { return numberArg(o, QString::fromLatin1(key)); };
    if (const auto x = num("x"), y = num("y"); x && y)
        r.position = QPoint(int(std::lround(*x)), int(std::lround(*y)));
    if (const auto w = num("width"), h = num("height"); w && h) {
        if (*w < 1 || *h < 1)
            return argumentError(command, QStringLiteral("options.width/height"), QStringLiteral("positive numbers"));
        r.size = QSize(int(std::lround(*w)), int(std::lround(*h)));
    }

    r.title = stringArg(o, QStringLiteral("title")).value_or(defaultTitle);
    r.decorations = boolArg(o, QStringLiteral("decorations")).value_or(true);
    r.fullscreen = boolArg(o, QStringLiteral("fullscreen")).value_or(false);
    r.focus = boolArg(o, QStringLiteral("focus")).value_or(true);
    r.alwaysOnTop = boolArg(o, QStringLiteral("alwaysOnTop")).value_or(false);
    return r;
}

}  // namespace vexal::shell
