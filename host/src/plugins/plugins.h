#pragma once
// The shell plugins of the host, created in this order at start-up: the update service, the
// settings store and the HTTP client.
#include "contract/plugin.h"

#include <memory>

namespace vexal::plugins {

std::unique_ptr<vexal::Plugin> makeUpdaterPlugin();
std::unique_ptr<vexal::Plugin> makeStorePlugin();
std::unique_ptr<vexal::Plugin> makeHttpPlugin();

}  // namespace vexal::plugins
