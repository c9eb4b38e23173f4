#pragma once
// A responder that records how a command was answered: how often, with success or failure,
// with which value, and whether the answer came on the application's main thread.
#include "contract/invocation.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QThread>

namespace vexal::testing {

class RecordingResponder final : public Responder {
public:
    void resolve(const QJsonValue& value) override { settle(true, value); }
    void reject(const QJsonValue& value) override { settle(false, value); }

    bool settled() const { return answers_ > 0; }
    int answers() const { return answers_; }
    bool ok() const { return ok_; }
    const QJsonValue& value() const { return value_; }
    bool onMainThread() const { return onMainThread_; }

private:
    void settle(bool ok, const QJsonValue& value) {
        ++answers_;
        ok_ = ok;
        value_ = value;
        onMainThread_ = QCoreApplication::instance() &&
                        QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    int answers_ = 0;
    bool ok_ = false;
    QJsonValue value_;
    bool onMainThread_ = false;
};

}  // namespace vexal::testing
