// The bounds on time offset exchanges: a table of calls against small limits, then a seeded
// simulation: windows ask at random, exchanges end in random order, pages reload while theirs
// are in flight. After every step each window's count equals the exchanges the model holds for
// it, the windows other than the console together never pass the shared bound, and a call is
// refused exactly when (and for the reason that) the model says.
#include "startup/exchange_gate.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vexal {
namespace {

using Admission = ExchangeGate::Admission;
const QString kConsole = QStringLiteral("main");

TEST(ExchangeGate, WindowSharedAndConsoleLimits) {
    // Per window 2, the other windows 3 together, the console 4 of its own.
    struct Step {
        const char* window;
        bool enter;  // false: one of its exchanges ends
        Admission expected;
    } steps[] = {
        {"screen_1", true, Admission::Admitted},
        {"screen_1", true, Admission::Admitted},
        {"screen_1", true, Admission::WindowFull},
        {"screen_2", true, Admission::Admitted},
        // Three in flight among the displays: a fourth display gets none, the console does.
        {"screen_2", true, Admission::SharedFull},
        {"monitor_1", true, Admission::SharedFull},
        {"main", true, Admission::Admitted},
        {"main", true, Admission::Admitted},
        {"main", true, Admission::Admitted},
        {"main", true, Admission::Admitted},
        {"main", true, Admission::WindowFull},
        // The console's exchanges never count against the displays' share, nor theirs against it.
        {"main", false, Admission::Admitted},
        {"monitor_1", true, Admission::SharedFull},
        {"main", true, Admission::Admitted},
        {"screen_1", false, Admission::Admitted},
        {"screen_1", true, Admission::Admitted},
        {"screen_1", false, Admission::Admitted},
        {"monitor_1", true, Admission::Admitted},
        {"screen_2", true, Admission::SharedFull},
        // An end that was never counted changes nothing.
        {"monitor_2", false, Admission::Admitted},
        {"monitor_2", true, Admission::SharedFull},
    };
    ExchangeGate gate(kConsole, {.perWindow = 2, .shared = 3, .perConsole = 4});
    int i = 0;
    for (const Step& s : steps) {
        if (s.enter)
            EXPECT_EQ(gate.enter(s.window), s.expected) << "step " << i << " " << s.window;
        else
            gate.leave(s.window);
        ++i;
    }
    EXPECT_EQ(gate.inFlight("main"), 4);
    EXPECT_EQ(gate.inFlight("screen_1"), 1);
    EXPECT_EQ(gate.inFlight("screen_2"), 1);
    EXPECT_EQ(gate.inFlight("monitor_1"), 1);
    EXPECT_EQ(gate.inFlight("monitor_2"), 0);
    EXPECT_EQ(gate.sharedInFlight(), 3);
    EXPECT_EQ(gate.limitOf("main"), 4);
    EXPECT_EQ(gate.limitOf("screen_9"), 2);
}

std::string runSeed(quint32 seed, int steps) {
    QRandomGenerator random(seed);
    const QStringList windows{kConsole, "screen_1", "screen_2", "monitor_1"};
    const ExchangeGate::Limits limits{.perWindow = 1 + int(seed % 3),
                                      .shared = 1 + int(seed / 3 % 4),
                                      .perConsole = 1 + int(seed / 12 % 5)};
    ExchangeGate gate(kConsole, limits);
    std::vector<QString> flying;  // one entry per exchange in flight, by window
    QStringList trace{QStringLiteral("seed %1: per window %2, shared %3, console %4")
                          .arg(seed)
                          .arg(limits.perWindow)
                          .arg(limits.shared)
                          .arg(limits.perConsole)};
    const auto holds = [&](const QString& w) {
        return int(std::count(flying.begin(), flying.end(), w));
    };
    const auto others = [&] { return int(flying.size()) - holds(kConsole); };
    for (int step = 0; step < steps; ++step) {
        const int op = random.bounded(100);
        if (op < 55) {
            const QString w = windows[random.bounded(int(windows.size()))];
            Admission expected = Admission::Admitted;
            if (w == kConsole ? holds(w) >= limits.perConsole : holds(w) >= limits.perWindow)
                expected = Admission::WindowFull;
            else if (w != kConsole && others() >= limits.shared)
                expected = Admission::SharedFull;
            const Admission got = gate.enter(w);
            trace << QStringLiteral("%1 ask %2 -> %3").arg(step).arg(w).arg(int(got));
            if (got != expected)
                return (trace.join('\n') + QStringLiteral("\nexpected %1").arg(int(expected)))
                    .toStdString();
            if (got == Admission::Admitted) flying.push_back(w);
        } else if (!flying.empty()) {
            // Exchanges end in any order (time-outs, quick answers, a reloaded page's one).
            const int i = random.bounded(int(flying.size()));
            trace << QStringLiteral("%1 end %2").arg(step).arg(flying[i]);
            gate.leave(flying[i]);
            flying.erase(flying.begin() + i);
        }
        for (const QString& w : windows) {
            if (gate.inFlight(w) != holds(w))
                return (trace.join('\n') + QStringLiteral("\n%1 holds %2, expected %3")
                                               .arg(w)
                                               .arg(gate.inFlight(w))
                                               .arg(holds(w)))
                    .toStdString();
        }
        if (gate.sharedInFlight() != others() || others() > limits.shared)
            return (trace.join('\n') + QStringLiteral("\nshared %1, expected %2 (at most %3)")
                                           .arg(gate.sharedInFlight())
                                           .arg(others())
                                           .arg(limits.shared))
                .toStdString();
    }
    return {};
}

TEST(ExchangeGate, SeededWindowsNeverPassTheBounds) {
    // VEXAL_GATE_SEED=<n> replays one seed.
    const QByteArray only = qgetenv("VEXAL_GATE_SEED");
    const quint32 first = only.isEmpty() ? 1 : only.toUInt();
    const quint32 count = only.isEmpty() ? 2000 : 1;
    for (quint32 seed = first; seed < first + count; ++seed) {
        const std::string failure = runSeed(seed, 300);
        ASSERT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace vexal
