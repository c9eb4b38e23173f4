/*
 * Counts exchanges per window, plus one sum for the windows other than the console. Each admitted
 * enter needs one leave with the same label, or the place stays taken.
 */
#include "startup/exchange_gate.h"

namespace vexal {

ExchangeGate::Admission ExchangeGate::enter(const QString& window) {
    const bool console = isConsole(window);
    // Both bounds are tested before either count changes, so a refusal leaves nothing to undo.
    if (inFlight(window) >= limitOf(window)) return Admission::WindowFull;
    if (!console && m_shared >= m_limits.shared) return Admission::SharedFull;
    ++m_inFlight[window];
    if (!console) ++m_shared;
    return Admission::Admitted;
}

void ExchangeGate::leave(const QString& window) {
    const auto it = m_inFlight.find(window);
    if (it == m_inFlight.end()) return;
    if (!isConsole(window)) --m_shared;
    if (--it->second <= 0) m_inFlight.erase(it);
}

int ExchangeGate::inFlight(const QString& window) const {
    const auto it = m_inFlight.find(window);
    return it == m_inFlight.end() ? 0 : it->second;
}

int ExchangeGate::limitOf(const QString& window) const {
    return isConsole(window) ? m_limits.perConsole : m_limits.perWindow;
}

}  // namespace vexal
