#include "startup/command_handler.h"

#include "contract/args.h"
#include "sntp/time_offset.h"
#include "startup/exchange_gate.h"
#include "startup/greet_line.h"

#include <cstdio>

namespace vexal {

namespace {

const QString kGetTimeOffset = QStringLiteral("get_time_offset");
const QString kGreet = QStringLiteral("greet");

void greet(const Invocation& inv, const OutputWriter& out) {
    constexpr QLatin1StringView key("name");
    const std::optional<QString> name = stringArg(inv.args, key);
    if (!name) {
        const QString problem =
            inv.args.contains(key) ? QStringLiteral("not a string") : QStringLiteral("missing");
        inv.responder->reject(argumentError(inv.command, key, problem));
        return;
    }
    out(greetLine(*name));
    inv.responder->resolve(QJsonValue::Null);
}

}  // namespace

void writeToStdout(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

CommandHandler makeCommandHandler(sntp::Server sntpServer, OutputWriter out,
                                  int exchangesPerWindow) {
    auto gate = std::make_shared<ExchangeGate>(exchangesPerWindow);
    return [sntpServer = std::move(sntpServer), out = std::move(out), gate](const Invocation& inv) {
        if (inv.command == kGetTimeOffset) {
            const QString window = inv.windowLabel;
            if (!gate->enter(window)) {
                inv.responder->reject(
                    sntp::errorText(QStringLiteral("too many exchanges in flight from this "
                                                   "window (at most %1)")
                                        .arg(gate->perWindow())));
                return true;
            }
            // Answered later, on the event-loop thread, once the exchange has finished.
            sntp::measureOffsetAsync(sntpServer, [gate, window, responder = inv.responder](
                                                     const sntp::OffsetResult& result) {
                gate->leave(window);
                sntp::answerOffset(result, *responder);
            });
            return true;
        }
        if (inv.command == kGreet) {
            greet(inv, out);
            return true;
        }
        return false;
    };
}

}  // namespace vexal
