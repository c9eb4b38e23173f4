/*
 * Turns a page's named call into an answer. The dispatcher's return value only says whether the
 * name was recognised, so true also covers a rejected call and one still waiting for its answer. A
 * greeting is finished before the dispatcher returns; a time offset call has to enter the gate,
 * runs on a worker thread and leaves the gate in its completion callback.
 */
#include "startup/command_handler.h"

#include "contract/args.h"
#include "contract/budgets.h"
#include "permissions/permissions.h"
#include "sntp/time_offset.h"
#include "startup/exchange_gate.h"
#include "startup/greet_line.h"

#include <cstdio>

namespace vexal {

namespace {

const QString kGetTimeOffset = QStringLiteral("get_time_offset");
const QString kGreet = QStringLiteral("greet");

// An empty string is a valid name; only an absent or non-string value is rejected, and then
// nothing is written.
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

// The one thread the other windows can never take is what lets the console's call start at once.
static_assert(budget::kTimeOffsetSharedExchanges < budget::kTimeOffsetThreads);

// Expects a refused admission: anything but WindowFull gets the shared text.
QString refusal(const ExchangeGate& gate, const QString& window, ExchangeGate::Admission why) {
    const QString text =
        why == ExchangeGate::Admission::WindowFull
            ? QStringLiteral("too many exchanges in flight from this window (at most %1)")
                  .arg(gate.limitOf(window))
            : QStringLiteral(
                  "too many exchanges in flight from the windows other than the "
                  "console (at most %1 together)")
                  .arg(gate.limits().shared);
    return sntp::errorText(text);
}

}  // namespace

void writeToStdout(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    // Without the flush the line could sit in the stdio buffer when standard output is not a
    // terminal.
    std::fflush(stdout);
}

CommandHandler makeCommandHandler(sntp::Server sntpServer, OutputWriter out) {
    // Shared, so copies of the handler keep one count and a pending callback can still leave after
    // the handler is gone.
    auto gate = std::make_shared<ExchangeGate>(
        permissions::mainWindowLabel(),
        ExchangeGate::Limits{.perWindow = budget::kTimeOffsetPerWindow,
                             .shared = budget::kTimeOffsetSharedExchanges,
                             .perConsole = budget::kTimeOffsetPerConsole});
    return [sntpServer = std::move(sntpServer), out = std::move(out), gate](const Invocation& inv) {
        if (inv.command == kGetTimeOffset) {
            // Copied because the callback outlives this call, and enter and leave must see the
            // same label.
            const QString window = inv.windowLabel;
            const auto admission = gate->enter(window);
            if (admission != ExchangeGate::Admission::Admitted) {
                inv.responder->reject(refusal(*gate, window, admission));
                return true;
            }
            // Answered later, on the event-loop thread, once the exchange has finished.
            sntp::measureOffsetAsync(
                sntpServer,
                [gate, window, responder = inv.responder](const sntp::OffsetResult& result) {
                    // Frees the place before answering, so a page that asks again on its answer is
                    // not refused for the finished exchange.
                    gate->leave(window);
                    sntp::answerOffset(result, *responder);
                },
                gate->isConsole(window) ? sntp::Queue::Ahead : sntp::Queue::Behind);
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
