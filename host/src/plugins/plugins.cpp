/*
 * Each factory default-constructs one concrete plugin and passes sole ownership to the caller as a
 * Plugin, so callers need none of the concrete headers.
 */
#include "plugins/plugins.h"

#include "plugins/http_plugin.h"
#include "plugins/store_plugin.h"
#include "plugins/updater_plugin.h"

namespace vexal::plugins {

std::unique_ptr<vexal::Plugin> makeUpdaterPlugin() { return std::make_unique<UpdaterPlugin>(); }

std::unique_ptr<vexal::Plugin> makeStorePlugin() { return std::make_unique<StorePlugin>(); }

std::unique_ptr<vexal::Plugin> makeHttpPlugin() { return std::make_unique<HttpPlugin>(); }

}  // namespace vexal::plugins
