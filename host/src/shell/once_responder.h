#pragma once
// A Responder that passes exactly one answer to its sink. Later answers are ignored; a
// responder dropped without an answer rejects with `unanswered` so the page's call never
// hangs. The sink decides what happens when the caller is gone (it then drops the answer).
#include "contract/invocation.h"

#include <functional>

namespace vexal::shell {

class OnceResponder final : public Responder {
public:
    using Sink = std::function<void(bool ok, const QJsonValue& value)>;

    OnceResponder(Sink sink, QString unanswered);
    ~OnceResponder() override;

    void resolve(const QJsonValue& value) override { answer(true, value); }
    void reject(const QJsonValue& value) override { answer(false, value); }
    bool answered() const { return answered_; }

private:
    void answer(bool ok, const QJsonValue& value);
    Sink sink_;
    QString unanswered_;
    bool answered_ = false;
};

}  // namespace vexal::shell
