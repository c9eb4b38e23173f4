/*
 * Checks the arguments of the four event commands and passes them on: listen and unlisten to the
 * EventRouter, emit and emit_to to the EventSink. The argument helpers reject the call themselves
 * when they return nullopt, so a caller just returns then and must not answer again. The calling
 * window's label goes along with each request, taken from the invocation rather than from the
 * page's arguments.
 */
#include "shell/event_commands.h"

#include "contract/args.h"
#include "contract/budgets.h"
#include "permissions/permissions.h"
#include "shell/json_text.h"

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

// Pages may listen for the shell's own notifications; only sending under their names is refused.
enum class EventUse { Listen, Send };

// The "event" argument of an event command; rejects the call when it is missing or empty, or
// when a page would send one of the shell's own notifications.
std::optional<QString> eventArg(const Invocation& inv, EventUse use) {
    const auto name = stringArg(inv.args, "event"_L1);
    if (!name || name->isEmpty()) {
        inv.responder->reject(
            argumentError(inv.command, "event"_L1, u"expected a non-empty string"_s));
        return std::nullopt;
    }
    if (use == EventUse::Send && isHostEvent(*name)) {
        inv.responder->reject(argumentError(
            inv.command, "event"_L1, QStringLiteral("`%1` is sent by the host only").arg(*name)));
        return std::nullopt;
    }
    return name;
}

void listen(EventRouter& listeners, const Invocation& inv) {
    const auto name = eventArg(inv, EventUse::Listen);
    if (!name) return;
    const QJsonValue target = inv.args.value("target"_L1);
    const QJsonValue handler = inv.args.value("handler"_L1);
    if (!target.isNull() && !target.isUndefined() && !target.isString()) {
        inv.responder->reject(
            argumentError(inv.command, "target"_L1, u"expected a string or null"_s));
        return;
    }
    if (!handler.isDouble()) {
        inv.responder->reject(argumentError(inv.command, "handler"_L1, u"expected a number"_s));
        return;
    }
    // Stays empty for a null or absent target, which skips the label check below.
    std::optional<QString> t;
    if (target.isString()) t = target.toString();
    // What is sent to a label (its window's life, the files dropped on it, its reports) is for
    // that window and the console; any window hears broadcasts.
    if (t && !permissions::mayActOn(inv.windowLabel, *t)) {
        inv.responder->reject(argumentError(
            inv.command, "target"_L1,
            QStringLiteral("window `%1` may listen only on its own label").arg(inv.windowLabel)));
        return;
    }
    // False means that the window's listener limit is reached, which the page learns through a
    // rejection.
    if (!listeners.listen(inv.windowLabel, *name, t, handler.toInt())) {
        inv.responder->reject(
            argumentError(inv.command, "event"_L1,
                          QStringLiteral("too many listeners in this window (at most %1)")
                              .arg(budget::kListenersPerWindow)));
        return;
    }
    // The page gets back the handler number it gave; listen() supplies no id of its own.
    inv.responder->resolve(handler.toInt());
}

void unlisten(EventRouter& listeners, const Invocation& inv) {
    const QJsonValue id = inv.args.value("eventId"_L1);
    if (!id.isDouble()) {
        inv.responder->reject(argumentError(inv.command, "eventId"_L1, u"expected a number"_s));
        return;
    }
    // The caller's label goes with the id. The call resolves without looking at whether such a
    // listener existed.
    listeners.unlisten(inv.windowLabel, id.toInt());
    inv.responder->resolve(QJsonValue());
}

// The "payload" argument of emit and emit_to; rejects the call when its JSON text is over
// budget::kEmitPayloadBytes.
std::optional<QJsonValue> payloadArg(const Invocation& inv) {
    const QJsonValue payload = inv.args.value("payload"_L1);
    // Counted in UTF-8 bytes, not in QString's UTF-16 units: an "é" is one unit but two bytes. A
    // text of exactly the limit passes.
    const qsizetype bytes = toJsonText(payload).toUtf8().size();
    if (bytes > budget::kEmitPayloadBytes) {
        inv.responder->reject(argumentError(
            inv.command, "payload"_L1,
            QStringLiteral("%1 bytes of JSON, more than an event may carry (at most %2)")
                .arg(bytes)
                .arg(budget::kEmitPayloadBytes)));
        return std::nullopt;
    }
    return payload;
}

void emitToAll(EventSink& events, const Invocation& inv) {
    const auto name = eventArg(inv, EventUse::Send);
    if (!name) return;
    // Checked before the answer below, since a call already resolved can no longer be rejected for
    // its payload.
    const auto payload = payloadArg(inv);
    if (!payload) return;
    // Answer first, so the caller's promise settles even if a listener closes it.
    inv.responder->resolve(QJsonValue());
    events.broadcast(*name, *payload, inv.windowLabel);
}

void emitToLabel(EventSink& events, const Invocation& inv) {
    const auto name = eventArg(inv, EventUse::Send);
    if (!name) return;
    // Required here, unlike in listen: a missing target is refused, not taken as a broadcast.
    const auto target = stringArg(inv.args, "target"_L1);
    if (!target) {
        inv.responder->reject(argumentError(inv.command, "target"_L1, u"expected a string"_s));
        return;
    }
    const auto payload = payloadArg(inv);
    if (!payload) return;
    // Answered before sending for the same reason as in emitToAll.
    inv.responder->resolve(QJsonValue());
    events.sendTo(*target, *name, *payload, inv.windowLabel);
}

}  // namespace

// The commands hold references to `listeners` and `events`, so both must outlive the table's use
// of them.
void addEventCommands(CommandTable& table, EventRouter& listeners, EventSink& events) {
    const QString family = u"event"_s;
    table.add(family, u"listen"_s, [&listeners](const Invocation& inv) { listen(listeners, inv); });
    table.add(family, u"unlisten"_s,
              [&listeners](const Invocation& inv) { unlisten(listeners, inv); });
    table.add(family, u"emit"_s, [&events](const Invocation& inv) { emitToAll(events, inv); });
    table.add(family, u"emit_to"_s, [&events](const Invocation& inv) { emitToLabel(events, inv); });
}

}  // namespace vexal::shell
