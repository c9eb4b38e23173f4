#pragma once
// The settings store service for pages (family "store"): maps the commands onto the
// StoreRegistry.
#include "contract/plugin.h"
#include "plugins/store_registry.h"

#include <chrono>
#include <memory>

namespace vexal::plugins {

class StorePlugin final : public Plugin {
public:
    explicit StorePlugin(std::chrono::milliseconds autoSaveDelay = std::chrono::milliseconds(100));
    ~StorePlugin() override;

    QString family() const override { return QStringLiteral("store"); }
    void setup(const AppContext& context, ShellServices& services) override;
    void handle(const QString& command, const Invocation& inv,
                const std::vector<const permissions::Grant*>& grants) override;

    // Keeps the store files in `folder` (setup() passes the roaming per-user data folder).
    void start(const QString& folder);

private:
    std::chrono::milliseconds m_autoSaveDelay;
    std::unique_ptr<StoreRegistry> m_registry;
};

}  // namespace vexal::plugins
