#include "plugins/store_registry.h"

#include "plugins/store_file_name.h"

#include <QCoreApplication>
#include <QDir>

namespace vexal::plugins {

StoreRegistry::StoreRegistry(QString folder, std::chrono::milliseconds autoSaveDelay,
                             QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_delay(autoSaveDelay) {
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StoreRegistry::saveAll);
}

StoreRegistry::~StoreRegistry() { saveAll(); }

StoreRegistry::Opened StoreRegistry::open(const QString& name, bool autoSave) {
    if (const QString invalid = storeFileNameError(name); !invalid.isEmpty())
        return {std::nullopt, invalid};
    if (const std::optional<qint64> rid = find(name)) {
        m_entries.at(*rid)->autoSave |= autoSave;
        return {rid, {}};
    }

    const QString key = storeFileKey(name);
    auto entry = std::make_unique<Entry>(QDir(m_folder).filePath(key));
    if (const QString error = entry->store.reload(); !error.isEmpty()) return {std::nullopt, error};
    entry->autoSave = autoSave;
    entry->timer.setSingleShot(true);
    entry->timer.setInterval(m_delay);
    const qint64 rid = m_nextRid++;
    connect(&entry->timer, &QTimer::timeout, this, [this, rid] {
        // A failed automatic save keeps the changes unsaved; the next change or the final
        // save on quit tries again.
        (void)save(rid);
    });
    m_entries.emplace(rid, std::move(entry));
    m_ids.emplace(key, rid);
    return {rid, {}};
}

std::optional<qint64> StoreRegistry::find(const QString& name) const {
    if (!storeFileNameError(name).isEmpty()) return std::nullopt;
    const auto it = m_ids.find(storeFileKey(name));
    if (it == m_ids.end()) return std::nullopt;
    return it->second;
}

JsonStore* StoreRegistry::store(qint64 rid) {
    const auto it = m_entries.find(rid);
    return it == m_entries.end() ? nullptr : &it->second->store;
}

void StoreRegistry::changed(qint64 rid) {
    const auto it = m_entries.find(rid);
    if (it == m_entries.end()) return;
    Entry& entry = *it->second;
    // Not restarted by later changes: a steady stream of changes still gets saved.
    if (entry.autoSave && entry.store.hasUnsavedChanges() && !entry.timer.isActive())
        entry.timer.start();
}

QString StoreRegistry::save(qint64 rid) {
    const auto it = m_entries.find(rid);
    if (it == m_entries.end()) return QStringLiteral("unknown store");
    it->second->timer.stop();
    return it->second->store.save();
}

QString StoreRegistry::reload(qint64 rid) {
    const auto it = m_entries.find(rid);
    if (it == m_entries.end()) return QStringLiteral("unknown store");
    it->second->timer.stop();
    const QString error = it->second->store.reload();
    if (!error.isEmpty()) changed(rid);  // the unsaved changes are still there and still due
    return error;
}

void StoreRegistry::saveAll() {
    for (auto& [rid, entry] : m_entries) {
        entry->timer.stop();
        if (entry->store.hasUnsavedChanges()) (void)entry->store.save();
    }
}

}  // namespace vexal::plugins
