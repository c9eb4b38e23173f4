/*
 * Turns the JSON arguments of a page's window request into a WindowRequest, or into an error text
 * naming the option at fault. The options object, label, address and size are checked in that
 * order and the first failure returns. The remaining options fall back to defaults, with the
 * title's supplied by the caller.
 */
#include "shell/window_request.h"

#include "contract/args.h"

#include <cmath>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

std::variant<WindowRequest, QString> parseWindowRequest(const QString& command,
                                                        const QJsonObject& args,
                                                        const PageOrigin& origin,
                                                        const QString& defaultTitle) {
    // A missing key reads as an undefined value, which is no object either, so absent and wrongly
    // typed options leave here together.
    if (!args.value(QStringLiteral("options")).isObject())
        return argumentError(command, "options"_L1, u"expected an object"_s);
    const QJsonObject o = args.value(QStringLiteral("options")).toObject();

    WindowRequest r;
    const auto label = stringArg(o, "label"_L1);
    if (!label || label->isEmpty())
        return argumentError(command, "options.label"_L1, u"expected a non-empty string"_s);
    r.label = *label;

    const QJsonValue url = o.value(QStringLiteral("url"));
    if (!url.isUndefined() && !url.isNull() && !url.isString())
        return argumentError(command, "options.url"_L1, u"expected a string"_s);
    r.url = origin.resolve(url.isString() ? url.toString() : QStringLiteral("/"));
    if (!r.url.isValid())
        return argumentError(command, "options.url"_L1, u"expected a valid address"_s);

    // Numbers may be given as a pair or not at all; a lone x or width means nothing.
    const auto num = [&](const char* key) { return numberArg(o, QLatin1StringView(key)); };
    // Both numbers must be present, so x = 0 without y leaves the position unset. Halves round
    // away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    if (const auto x = num("x"), y = num("y"); x && y)
        r.position = QPoint(int(std::lround(*x)), int(std::lround(*y)));
    if (const auto w = num("width"), h = num("height"); w && h) {
        // Tested before rounding, so a width of 0.6 is refused although it would round to 1.
        if (*w < 1 || *h < 1)
            return argumentError(command, "options.width/height"_L1, u"expected positive numbers"_s);
        r.size = QSize(int(std::lround(*w)), int(std::lround(*h)));
    }

    r.title = stringArg(o, "title"_L1).value_or(defaultTitle);
    r.decorations = boolArg(o, "decorations"_L1).value_or(true);
    r.fullscreen = boolArg(o, "fullscreen"_L1).value_or(false);
    r.focus = boolArg(o, "focus"_L1).value_or(true);
    r.alwaysOnTop = boolArg(o, "alwaysOnTop"_L1).value_or(false);
    return r;
}

}  // namespace vexal::shell
