#pragma once
// A page's call of a host command, as the shell hands it to the dispatcher and the plugins.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>

namespace vexal {

// Takes exactly one answer for one invocation. Must be called on the main (event-loop)
// thread; may be called later than the handler returns (asynchronous commands).
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve(const QJsonValue& value) = 0;
    virtual void reject(const QJsonValue& value) = 0;
};

struct Invocation {
    QString command;   // e.g. "get_time_offset", "plugin:store|get"
    QJsonObject args;  // the arguments object the page passed
    QString
        windowLabel;  // label of the calling window (known by the shell, not claimed by the page)
    std::shared_ptr<Responder> responder;  // answer through this, once
    // The document of the window that made the call: numbered upwards across the process each
    // time a window starts a new document (a reload is a new document), so a document's number
    // is never reused, not even by a later window of the same label.
    quint64 document = 0;
};

// The application command dispatcher: returns true when it knew the command (and answered
// or will answer it), false otherwise (the shell then rejects with its not-found error).
using CommandHandler = std::function<bool(const Invocation&)>;

}  // namespace vexal
