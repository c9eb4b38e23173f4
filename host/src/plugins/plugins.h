#pragma once
// The shell plugins of the host, created in this order at start-up: the update service, the
// settings store and the HTTP client.
#include "shell/plugin.h"

#include <memory>

namespace vexal::plugins {

std::unique_ptr<vexal::shell::Plugin> makeUpdaterPlugin();
std::unique_ptr<vexal::shell::Plugin> makeStorePlugin();
std::unique_ptr<vexal::shell::Plugin> makeHttpPlugin();

}  // namespace vexal::plugins
