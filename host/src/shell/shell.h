#pragma once
// The default application builder: the Qt WebEngine window shell behind contract/app_builder.h.
#include "contract/app_builder.h"

#include <memory>

namespace vexal::shell {

// It registers the page scheme and creates the QApplication itself, so main() calls it before
// anything else of Qt's GUI.
std::unique_ptr<AppBuilder> createDefaultBuilder(int& argc, char** argv);

}  // namespace vexal::shell
