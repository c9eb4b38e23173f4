#include "platform/sandbox_system.h"

namespace vexal {

// Chromium's Windows sandbox (restricted tokens and job objects) starts for every user,
// administrators included.
SandboxSystem probeSandboxSystem() { return {}; }

}  // namespace vexal
