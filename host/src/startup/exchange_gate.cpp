#include "startup/exchange_gate.h"

namespace vexal {

bool ExchangeGate::enter(const QString& window) {
    int& count = m_inFlight[window];
    if (count >= m_perWindow) return false;
    ++count;
    return true;
}

void ExchangeGate::leave(const QString& window) {
    const auto it = m_inFlight.find(window);
    if (it == m_inFlight.end()) return;
    if (--it->second <= 0) m_inFlight.erase(it);
}

int ExchangeGate::inFlight(const QString& window) const {
    const auto it = m_inFlight.find(window);
    return it == m_inFlight.end() ? 0 : it->second;
}

}  // namespace vexal
