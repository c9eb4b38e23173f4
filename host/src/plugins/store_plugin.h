#pragma once
// The settings store service for pages (family "store"): maps the commands onto the
// StoreRegistry, as calls of the calling window. Follows the pages' lifecycle: a page that
// starts again or goes lets go of the stores it held, and a call from a page already gone is
// refused.
#include "contract/plugin.h"
#include "plugins/store_registry.h"

#include <chrono>
#include <map>
#include <memory>

namespace vexal::plugins {

class StorePlugin final : public Plugin {
public:
    explicit StorePlugin(std::chrono::milliseconds autoSaveDelay = std::chrono::milliseconds(100),
                         StoreRegistry::Now now = StoreRegistry::Clock::now);
    ~StorePlugin() override;

    QString family() const override { return QStringLiteral("store"); }
    void setup(const AppContext& context, ShellServices& services) override;
    void handle(const QString& command, const Invocation& inv,
                const std::vector<const permissions::Grant*>& grants) override;
    void documentStarted(const QString& windowLabel, quint64 document) override;
    void documentsGone(const QString& windowLabel, quint64 lastDocument) override;

    // Keeps the store files in `folder` (setup() passes the roaming per-user data folder).
    void start(const QString& folder);

    StoreRegistry* registry() { return m_registry.get(); }

private:
    // What is known of one window's documents.
    struct Window {
        quint64 current = 0;   // the newest document seen
        quint64 goneUpTo = 0;  // documents up to this one are gone
    };
    // False for a call from a document that is known to be gone.
    bool isLive(const QString& windowLabel, quint64 document);

    std::map<QString, Window> m_windows;
    std::chrono::milliseconds m_autoSaveDelay;
    StoreRegistry::Now m_now;
    std::unique_ptr<StoreRegistry> m_registry;
};

}  // namespace vexal::plugins
