#include "shell/sandbox_check.h"

#include <gtest/gtest.h>

using vexal::SandboxSystem;
using vexal::shell::sandboxProblem;
using vexal::shell::sandboxSwitchedOff;

TEST(SandboxCheck, SwitchedOffOnlyTheWaysQtWebEngineReads) {
    const struct {
        const char* name;
        bool variableSet;
        const char* flags;
        QStringList arguments;
        bool expected;
    } cases[] = {
        {"nothing", false, "", {"norvik-vexal"}, false},
        {"QTWEBENGINE_DISABLE_SANDBOX set, even empty", true, "", {"norvik-vexal"}, true},
        {"--no-sandbox among the Chromium flags", false, "--disable-gpu  --no-sandbox", {}, true},
        {"--no-sandbox as an argument", false, "", {"norvik-vexal", "--no-sandbox"}, true},
        {"a flag that only starts the same", false, "--no-sandbox-for-gpu", {}, false},
        {"an argument that only contains it", false, "", {"x--no-sandbox"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sandboxSwitchedOff(c.variableSet, QString::fromUtf8(c.flags), c.arguments),
                  c.expected);
    }
}

TEST(SandboxCheck, RootAndMissingNamespacesStopTheStartUnlessSwitchedOff) {
    const struct {
        const char* name;
        SandboxSystem system;
        bool switchedOff;
        const char* problemMentions;  // nullptr: no problem
    } cases[] = {
        {"ordinary user with namespaces", {false, true}, false, nullptr},
        {"root", {true, true}, false, "for root"},
        {"root, sandbox switched off", {true, true}, true, nullptr},
        {"namespaces refused", {false, false}, false, "user namespaces"},
        {"namespaces refused, sandbox switched off", {false, false}, true, nullptr},
        {"root without namespaces: root is named first", {true, false}, false, "for root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = sandboxProblem(c.system, c.switchedOff);
        if (!c.problemMentions) {
            EXPECT_FALSE(problem.has_value()) << problem->toStdString();
            continue;
        }
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->contains(QString::fromUtf8(c.problemMentions)))
            << problem->toStdString();
        EXPECT_FALSE(problem->contains(QLatin1Char('\n')));
    }
}
