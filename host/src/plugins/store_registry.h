#pragma once
// The settings stores of the process: one JsonStore per file name, shared by every window,
// each with one resource id. Schedules the automatic saves and saves what is unsaved when the
// application quits or the registry is destroyed.
#include "plugins/json_store.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace vexal::plugins {

class StoreRegistry : public QObject {
    Q_OBJECT
public:
    // `folder` holds the store files; `autoSaveDelay` is how long after a change the automatic
    // save runs (changes made meanwhile are written by the same save).
    explicit StoreRegistry(QString folder,
                           std::chrono::milliseconds autoSaveDelay = std::chrono::milliseconds(100),
                           QObject* parent = nullptr);
    ~StoreRegistry() override;

    struct Opened {
        std::optional<qint64> rid;  // set on success
        QString error;              // set on failure
    };
    // The store of file `name` (opened from its file on first use). Every call for one name
    // answers the same id, and so does every name with the same storeFileKey() ("SETTINGS.BIN"
    // and "settings.bin"). Automatic saving, once asked for, stays on for that store.
    Opened open(const QString& name, bool autoSave);
    // The id of the store of `name` when it is open.
    std::optional<qint64> find(const QString& name) const;

    JsonStore* store(qint64 rid);
    // Call after changing the store `rid`: schedules its automatic save when it has one.
    void changed(qint64 rid);
    // Writes the store now. Empty on success, else the reason.
    QString save(qint64 rid);
    // Re-reads the store from its file, dropping unsaved changes. Empty on success.
    QString reload(qint64 rid);
    // Writes every store with unsaved changes (failures keep the changes in memory).
    void saveAll();

private:
    struct Entry {
        explicit Entry(QString path) : store(std::move(path)) {}
        JsonStore store;
        bool autoSave = false;
        QTimer timer;
    };

    QString m_folder;
    std::chrono::milliseconds m_delay;
    std::map<qint64, std::unique_ptr<Entry>> m_entries;
    std::map<QString, qint64> m_ids;
    qint64 m_nextRid = 1;
};

}  // namespace vexal::plugins
