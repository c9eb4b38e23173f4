// Chromium's Windows sandbox starts for every account, administrators included (as Wine runs
// programs): nothing the probe reads may keep the application from starting there.
#include "platform/sandbox_system.h"

#include <gtest/gtest.h>

namespace vexal {
namespace {

TEST(SandboxSystem, NothingStopsTheSandboxForAnyAccount) {
    const SandboxSystem system = probeSandboxSystem();
    EXPECT_FALSE(system.runningAsRoot);
    EXPECT_TRUE(system.userNamespaces);
}

}  // namespace
}  // namespace vexal
