#pragma once
// Bounds the time offset exchanges in flight: a page calling "get_time_offset" in a loop can
// neither queue work without end nor take the threads the console's clock needs. A window
// other than the console holds at most `perWindow` exchanges, all of them together at most
// `shared` (fewer than the pool's threads, so one is always left for the console); the console
// holds at most `perConsole`. Plain bookkeeping, on the event-loop thread.
#include <QString>

#include <map>
#include <utility>

namespace vexal {

class ExchangeGate {
public:
    struct Limits {
        int perWindow = 0;
        int shared = 0;
        int perConsole = 0;
    };
    enum class Admission {
        Admitted,
        WindowFull,  // the window already holds its limit
        SharedFull,  // the windows other than the console together hold `shared`
    };

    ExchangeGate(QString console, Limits limits)
        : m_console(std::move(console)), m_limits(limits) {}

    // Counts one more exchange of `window` when admitted; nothing is counted otherwise.
    Admission enter(const QString& window);
    // One exchange of `window` has finished.
    void leave(const QString& window);

    int inFlight(const QString& window) const;
    // Exchanges in flight of all windows but the console.
    int sharedInFlight() const { return m_shared; }
    bool isConsole(const QString& window) const { return window == m_console; }
    // perConsole for the console, perWindow for any other window.
    int limitOf(const QString& window) const;
    const Limits& limits() const { return m_limits; }

private:
    QString m_console;
    Limits m_limits;
    int m_shared = 0;
    std::map<QString, int> m_inFlight;  // windows with at least one exchange only
};

}  // namespace vexal
