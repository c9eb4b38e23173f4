/*
 * Funnels resolve, reject and the destructor's fallback through one flag, so only the first
 * reaches the sink.
 */
#include "shell/once_responder.h"

namespace vexal::shell {

OnceResponder::OnceResponder(Sink sink, QString unanswered)
    : sink_(std::move(sink)), unanswered_(std::move(unanswered)) {}

OnceResponder::~OnceResponder() {
    if (!answered_) answer(false, unanswered_);
}

void OnceResponder::answer(bool ok, const QJsonValue& value) {
    if (answered_) return;
    // Set before the sink runs, so an answer made from inside it is ignored.
    answered_ = true;
    if (sink_) sink_(ok, value);
}

}  // namespace vexal::shell
