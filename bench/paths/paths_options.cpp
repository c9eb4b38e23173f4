/*
 * Turns the argument list into a PathsOptions, reading it from left to right as pairs of flag and
 * value. Flag and value are matched together, so a known flag with an unsuitable value ends in the
 * same error as an unknown flag. Options not given keep their defaults, and a repeated one takes
 * its last value. The first fault stops the parse with a message in error and no options.
 */
#include "paths_options.h"

namespace vexal::bench {

namespace {

// "AxB" (or "A,B" with `sep` ',') as two positive integers; nullopt when malformed.
std::optional<std::pair<int, int>> pairOf(const QString& text, QChar sep, bool allowZero) {
    const QStringList parts = text.split(sep);
    // "1920x1080" gives 1920 and 1080; "1920" and "1x2x3" are refused here, and "1920x" by toInt
    // below, which fails on an empty part.
    if (parts.size() != 2) return std::nullopt;
    bool okA = false;
    bool okB = false;
    const int a = parts[0].toInt(&okA);
    const int b = parts[1].toInt(&okB);
    const int least = allowZero ? 0 : 1;
    if (!okA || !okB || a < least || b < least) return std::nullopt;
    return std::make_pair(a, b);
}

}  // namespace

std::optional<PathsOptions> parsePathsOptions(const QStringList& args, QString& error) {
    PathsOptions opt;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& flag = args[i];
        // The flag's name has not been checked yet, so an unknown flag in last place gets this
        // message too.
        if (i + 1 >= args.size()) {
            error = flag + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        const QString value = args[++i];
        if (flag == QLatin1String("--path") && value == QLatin1String("widget")) {
            opt.path = WindowPath::Widget;
        } else if (flag == QLatin1String("--path") && value == QLatin1String("quick")) {
            opt.path = WindowPath::Quick;
        } else if (flag == QLatin1String("--scene") &&
                   (value == QLatin1String("app") || value == QLatin1String("default"))) {
            opt.appScene = value == QLatin1String("app");
        } else if (flag == QLatin1String("--mode") &&
                   (value == QLatin1String("rest") || value == QLatin1String("draw") ||
                    value == QLatin1String("countdown"))) {
            opt.mode = value;
        } else if (const auto size = pairOf(value, QLatin1Char('x'), false);
                   flag == QLatin1String("--size") && size) {
            opt.size = QSize(size->first, size->second);
        } else if (const auto at = pairOf(value, QLatin1Char(','), true);
                   flag == QLatin1String("--at") && at) {
            opt.at = QPoint(at->first, at->second);
        } else {
            error = QStringLiteral("bad option %1 %2").arg(flag, value);
            return std::nullopt;
        }
    }
    return opt;
}

}  // namespace vexal::bench
