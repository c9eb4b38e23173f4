#pragma once
// The time offset of the "get_time_offset" command: local clock minus the SNTP server's time,
// in whole milliseconds.
#include "contract/invocation.h"
#include "sntp/sntp_client.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace vexal::sntp {

// Milliseconds on success, the rejection text on failure.
using OffsetResult = std::variant<std::int64_t, QString>;

// "Error al sincronizar con el servidor SNTP: " + the failure's description.
QString errorText(const Failure& failure);
// The same text for a failure described by the caller (no exchange took place).
QString errorText(const QString& description);

// One exchange, then L (local clock) and S (local clock + θ), read in that order, and L − S
// truncated toward zero. Blocking.
OffsetResult measureOffset(const Server& server);

// Where an exchange waits when every thread of the pool (budget::kTimeOffsetThreads) is busy:
// those queued Ahead start before any queued Behind.
enum class Queue { Behind, Ahead };

// Runs measureOffset on a worker thread and calls `done` on the thread of the application
// object (the event loop keeps running meanwhile). Needs a QCoreApplication.
void measureOffsetAsync(const Server& server, std::function<void(const OffsetResult&)> done,
                        Queue queue = Queue::Behind);

// Resolves `responder` with the offset (a JSON number) or rejects it with the error text.
void answerOffset(const OffsetResult& result, Responder& responder);

// The command: resolves `responder` with the offset (a JSON number) or rejects it with the
// error text (a JSON string), on the event-loop thread.
void answerTimeOffset(const Server& server, std::shared_ptr<Responder> responder);

}  // namespace vexal::sntp
