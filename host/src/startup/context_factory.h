#pragma once
// The application context of this build: configuration, permissions and the embedded pages.
#include "contract/app_context.h"

namespace vexal {

AppContext buildAppContext();

}  // namespace vexal
