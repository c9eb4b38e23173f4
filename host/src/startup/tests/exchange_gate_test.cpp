// The bound on time offset exchanges per window, in a seeded simulation: windows ask at random,
// exchanges end in random order, pages reload while theirs are in flight. After every step each
// window's count equals the exchanges the model holds for it and never passes the bound, and a
// call is refused exactly when its window is at the bound.
#include "startup/exchange_gate.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vexal {
namespace {

TEST(ExchangeGate, CountsPerWindowAndForgetsIdleWindows) {
    ExchangeGate gate(2);
    EXPECT_TRUE(gate.enter("main"));
    EXPECT_TRUE(gate.enter("main"));
    EXPECT_FALSE(gate.enter("main"));
    EXPECT_TRUE(gate.enter("screen_1"));
    EXPECT_EQ(gate.inFlight("main"), 2);
    gate.leave("main");
    EXPECT_TRUE(gate.enter("main"));
    // An end that was never counted changes nothing.
    gate.leave("monitor_1");
    EXPECT_EQ(gate.inFlight("monitor_1"), 0);
    gate.leave("screen_1");
    gate.leave("screen_1");
    EXPECT_EQ(gate.inFlight("screen_1"), 0);
    EXPECT_TRUE(gate.enter("screen_1"));
}

std::string runSeed(quint32 seed, int steps, int bound) {
    QRandomGenerator random(seed);
    const QStringList windows{"main", "screen_1", "screen_2", "monitor_1"};
    ExchangeGate gate(bound);
    std::vector<QString> flying;  // one entry per exchange in flight, by window
    QStringList trace;
    for (int step = 0; step < steps; ++step) {
        const int op = random.bounded(100);
        if (op < 55) {
            const QString w = windows[random.bounded(int(windows.size()))];
            const int had = int(std::count(flying.begin(), flying.end(), w));
            const bool admitted = gate.enter(w);
            trace << QStringLiteral("%1 ask %2 -> %3").arg(step).arg(w).arg(admitted);
            if (admitted != (had < bound)) return trace.join('\n').toStdString();
            if (admitted) flying.push_back(w);
        } else if (!flying.empty()) {
            // Exchanges end in any order (time-outs, quick answers, a reloaded page's one).
            const int i = random.bounded(int(flying.size()));
            trace << QStringLiteral("%1 end %2").arg(step).arg(flying[i]);
            gate.leave(flying[i]);
            flying.erase(flying.begin() + i);
        }
        for (const QString& w : windows) {
            const int expected = int(std::count(flying.begin(), flying.end(), w));
            if (gate.inFlight(w) != expected || expected > bound)
                return (trace.join('\n') + QStringLiteral("\n%1 holds %2, expected %3")
                                               .arg(w)
                                               .arg(gate.inFlight(w))
                                               .arg(expected))
                    .toStdString();
        }
    }
    return {};
}

TEST(ExchangeGate, SeededWindowsNeverPassTheBound) {
    // VEXAL_GATE_SEED=<n> replays one seed.
    const QByteArray only = qgetenv("VEXAL_GATE_SEED");
    const quint32 first = only.isEmpty() ? 1 : only.toUInt();
    const quint32 count = only.isEmpty() ? 2000 : 1;
    for (quint32 seed = first; seed < first + count; ++seed) {
        const std::string failure = runSeed(seed, 300, 1 + int(seed % 4));
        ASSERT_TRUE(failure.empty()) << "seed " << seed << "\n" << failure;
    }
}

}  // namespace
}  // namespace vexal
