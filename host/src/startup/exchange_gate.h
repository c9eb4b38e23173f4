#pragma once
// Bounds the time offset exchanges in flight per window: a page calling "get_time_offset" in a
// loop holds at most `perWindow` exchanges at once, so it can neither queue work without end
// nor starve the other windows' clocks. Plain bookkeeping, on the event-loop thread.
#include <QString>

#include <map>

namespace vexal {

class ExchangeGate {
public:
    explicit ExchangeGate(int perWindow) : m_perWindow(perWindow) {}

    // Counts one more exchange of `window`; false (and nothing counted) when it already has
    // `perWindow` in flight.
    bool enter(const QString& window);
    // One exchange of `window` has finished.
    void leave(const QString& window);
    int inFlight(const QString& window) const;
    int perWindow() const { return m_perWindow; }

private:
    int m_perWindow;
    std::map<QString, int> m_inFlight;  // windows with at least one exchange only
};

}  // namespace vexal
