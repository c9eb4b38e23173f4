#include "sntp/time_offset.h"

#include "contract/budgets.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace vexal::sntp {

namespace {

// Exchanges run here, never on the event-loop thread: Qt WebEngine composites on that thread,
// so a blocked loop would freeze every window for up to the 3-second time-out. The pool is a
// child of the application object: it lives on the event-loop thread, and its destruction
// waits for exchanges still in flight.
QThreadPool* exchangePool() {
    static QPointer<QThreadPool> pool;  // touched on the event-loop thread only
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(QStringLiteral("sntp-exchanges"));
        pool->setMaxThreadCount(budget::kTimeOffsetThreads);
    }
    return pool;
}

}  // namespace

QString errorText(const Failure& failure) { return errorText(failure.describe()); }

QString errorText(const QString& description) {
    return QStringLiteral("Error al sincronizar con el servidor SNTP: ") + description;
}

void answerOffset(const OffsetResult& result, Responder& responder) {
    if (const auto* ms = std::get_if<std::int64_t>(&result))
        responder.resolve(QJsonValue(qint64(*ms)));
    else
        responder.reject(QJsonValue(std::get<QString>(result)));
}

OffsetResult measureOffset(const Server& server) {
    const auto measured = exchange(server);
    if (const auto* f = std::get_if<Failure>(&measured)) return errorText(*f);
    const Nanos theta = std::get<Nanos>(measured);
    const Nanos local = now();
    const Nanos serverTime = now() + theta;
    return offsetMillis(local, serverTime);
}

void measureOffsetAsync(const Server& server, std::function<void(const OffsetResult&)> done,
                        Queue queue) {
    Q_ASSERT(QCoreApplication::instance());
    QThreadPool* pool = exchangePool();
    pool->start(
        [server, done = std::move(done), pool]() mutable {
            OffsetResult result = measureOffset(server);
            QMetaObject::invokeMethod(
                pool, [done = std::move(done), result = std::move(result)] { done(result); },
                Qt::QueuedConnection);
        },
        queue == Queue::Ahead ? 1 : 0);
}

void answerTimeOffset(const Server& server, std::shared_ptr<Responder> responder) {
    measureOffsetAsync(server, [responder = std::move(responder)](const OffsetResult& result) {
        answerOffset(result, *responder);
    });
}

}  // namespace vexal::sntp
