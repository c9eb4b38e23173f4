#pragma once
// Notices a page renderer that stopped answering. The window sends a cheap probe into its page
// on every tick; a probe left unanswered for `limit` means the renderer is hung (a script in
// an endless loop, a stuck renderer), and the window then ends it so that its crash recovery
// reloads the page.
#include <cstdint>
#include <optional>

namespace vexal::shell {

class HangWatch {
public:
    enum class Step {
        Probe,  // send a probe now
        Wait,   // a probe is out and not yet overdue
        Hung,   // the probe out is overdue: the renderer is not answering
    };

    explicit HangWatch(std::int64_t limitMs = 30000) : limit_(limitMs) {}

    Step tick(std::int64_t nowMs);
    void answered() { outSince_.reset(); }
    // A new document or renderer: nothing is outstanding.
    void reset() { outSince_.reset(); }

private:
    std::int64_t limit_;
    std::optional<std::int64_t> outSince_;
};

}  // namespace vexal::shell
