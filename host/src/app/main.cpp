// Norvik Vexal: the host process. Creates the window shell, registers its plugins and the
// command dispatcher, builds the application context on its own thread and runs until the
// last window closes (status 0) or a fatal failure (status 101, one line on standard error).
#include "config/app_config.h"
#include "platform/heap_policy.h"
#include "plugins/plugins.h"
#include "shell/shell.h"
#include "startup/command_handler.h"
#include "startup/context_factory.h"
#include "startup/startup.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    // Before anything allocates: frame-sized buffers must not settle in the heap (see
    // heap_policy.h).
    vexal::mapLargeBlocksApart(256 * 1024);
    std::unique_ptr<vexal::AppBuilder> builder = vexal::shell::createDefaultBuilder(argc, argv);

    vexal::Startup startup;
    startup.plugins.push_back(vexal::plugins::makeUpdaterPlugin());
    startup.plugins.push_back(vexal::plugins::makeStorePlugin());
    startup.plugins.push_back(vexal::plugins::makeHttpPlugin());

    const vexal::config::AppConfig config = vexal::config::makeAppConfig();
    startup.commands = vexal::makeCommandHandler({config.sntpHost, config.sntpPort});
    startup.buildContext = &vexal::buildAppContext;

    // The host runs all day: return the pages that small blocks free back to the system now and
    // then.
    const vexal::MemoryTrimmer trimmer(std::chrono::seconds(30));
    return vexal::runStartup(*builder, std::move(startup), stderr);
}
