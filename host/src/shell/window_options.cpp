/*
 * Turns a configuration entry or a page's JSON arguments into the same WindowOptions. The
 * configured path copies fields and has no error result, while the requested path checks one
 * option after another and returns at the first bad value, so a caller never gets half-filled
 * options. The two also differ in units: a configured size goes into defaultLogicalSize, a
 * requested one into physicalSize.
 */
#include "shell/window_options.h"

#include "contract/args.h"
#include "shell/dimension_arg.h"

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {
// One arg() call replaces both %1 marks, so the two ends of the range come from the same constant.
QString pixelProblem() {
    return QStringLiteral("expected a whole number of pixels from -%1 to %1")
        .arg(qint64(kMaxPixels));
}
}  // namespace

WindowOptions configuredWindow(const config::WindowConfig& w, const config::PageOrigin& origin) {
    WindowOptions s;
    s.label = w.label;
    s.url = origin.pageUrl(w.page);
    s.title = w.title;
    s.defaultLogicalSize = QSize(w.size.width, w.size.height);
    s.decorations = w.decorations;
    s.resizable = w.resizable;
    s.fullscreen = w.fullscreen;
    s.maximized = w.maximized;
    s.visible = w.visible;
    s.focus = w.focus;
    s.alwaysOnTop = w.alwaysOnTop;
    s.background = w.transparent ? Background::Transparent : Background::Default;
    return s;
}

std::variant<WindowOptions, QString> requestedWindow(const QString& command,
                                                     const QJsonObject& args,
                                                     const config::PageOrigin& origin,
                                                     const QString& defaultTitle) {
    if (!args.value("options"_L1).isObject())
        return argumentError(command, "options"_L1, u"expected an object"_s);
    const QJsonObject o = args.value("options"_L1).toObject();

    WindowOptions s;
    const auto label = stringArg(o, "label"_L1);
    if (!label || label->isEmpty())
        return argumentError(command, "options.label"_L1, u"expected a non-empty string"_s);
    s.label = *label;

    const QJsonValue url = o.value("url"_L1);
    // Absent and null both count as no address and fall back to "/"; only a value of another type
    // is refused.
    if (!url.isUndefined() && !url.isNull() && !url.isString())
        return argumentError(command, "options.url"_L1, u"expected a string"_s);
    s.url = origin.resolve(url.isString() ? url.toString() : QStringLiteral("/"));
    if (!s.url.isValid())
        return argumentError(command, "options.url"_L1, u"expected a valid address"_s);
    // A window shows the application's own pages only.
    if (!origin.isLocal(s.url))
        return argumentError(command, "options.url"_L1,
                             u"expected a page of the application's own origin"_s);

    // Position and size may be given as a pair or not at all; a lone x or width means nothing.
    // A number that is given must be a whole number of device pixels in range.
    std::optional<int> px[4];
    // The full names serve the error text, and sliced(8) drops the eight characters of "options."
    // to get the JSON key, so a new entry needs the same prefix. The order matters too: indexes 0
    // and 1 form the position, 2 and 3 the size.
    const char* const keys[4] = {"options.x", "options.y", "options.width", "options.height"};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue v = o.value(QLatin1StringView(keys[i]).sliced(8));
        if (v.isUndefined() || v.isNull()) continue;
        // This runs before the pairing below, so a lone x that physicalPixel rejects is an error
        // and not silently ignored.
        px[i] = physicalPixel(v);
        if (!px[i]) return argumentError(command, QLatin1StringView(keys[i]), pixelProblem());
    }
    if (px[0] && px[1]) s.physicalPosition = QPoint(*px[0], *px[1]);
    if (px[2] && px[3]) {
        // Negative numbers are fine for a position, such as a monitor left of the primary one, but
        // a size needs its own lower bound of 1.
        if (*px[2] < 1 || *px[3] < 1)
            return argumentError(command, "options.width/height"_L1,
                                 u"expected positive numbers"_s);
        s.physicalSize = QSize(*px[2], *px[3]);
    }
    s.title = stringArg(o, "title"_L1).value_or(defaultTitle);
    // The fallbacks repeat the defaults of WindowOptions. Resizable, maximized and visible are not
    // read from the request and keep those defaults.
    s.decorations = boolArg(o, "decorations"_L1).value_or(true);
    s.fullscreen = boolArg(o, "fullscreen"_L1).value_or(false);
    s.focus = boolArg(o, "focus"_L1).value_or(true);
    s.alwaysOnTop = boolArg(o, "alwaysOnTop"_L1).value_or(false);
    s.background = Background::Black;
    return s;
}

}  // namespace vexal::shell
