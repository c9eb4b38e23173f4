#pragma once
// The settings stores of the process: one JsonStore per file name, shared by every window that
// loads it, each with one resource id. Keeps what each window holds within its budgets
// (contract/budgets.h: files loaded, saves that write), schedules the automatic saves, keeps
// an automatic save's failure for the windows whose changes it carried, and saves what is
// unsaved when the application quits or the registry is destroyed.
#include "plugins/json_store.h"
#include "plugins/save_rate.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vexal::plugins {

class StoreRegistry : public QObject {
    Q_OBJECT
public:
    using Clock = SaveRate::Clock;
    using Now = std::function<Clock::time_point()>;

    // `folder` holds the store files; `autoSaveDelay` is how long after a change the automatic
    // save runs (changes made meanwhile are written by the same save); `now` is the clock of
    // the save rate (the steady clock unless a test gives its own).
    explicit StoreRegistry(QString folder,
                           std::chrono::milliseconds autoSaveDelay = std::chrono::milliseconds(100),
                           Now now = Clock::now, QObject* parent = nullptr);
    ~StoreRegistry() override;

    struct Opened {
        std::optional<qint64> rid;  // set on success
        QString error;              // set on failure
    };
    // The store of file `name` for `window` (opened from its file on first use). Every call
    // for one name answers the same id, and so does every name with the same storeFileKey()
    // ("SETTINGS.BIN" and "settings.bin"). Automatic saving, once asked for, stays on for that
    // store. Refused when the window already holds as many other stores as it may.
    Opened open(const QString& window, const QString& name, bool autoSave);
    // The id of the store of `name` when `window` holds it.
    std::optional<qint64> find(const QString& window, const QString& name) const;

    // The store `rid` when `window` holds it.
    JsonStore* store(const QString& window, qint64 rid);
    // Call after `window` changed the store `rid`: schedules its automatic save when it has one.
    void changed(const QString& window, qint64 rid);
    // Writes the store now for `window`, when it has changes. Empty on success, else the
    // reason (also when the window has saved more often than it may).
    QString save(const QString& window, qint64 rid);
    // Re-reads the store from its file, dropping unsaved changes. Empty on success.
    QString reload(const QString& window, qint64 rid);
    // The failure of an automatic save that carried `window`'s changes of `rid`, once: the
    // next call asks and gets it, the one after does not. Empty when there is none.
    QString takeAutoSaveError(const QString& window, qint64 rid);
    // Writes every store with unsaved changes (failures keep the changes in memory).
    void saveAll();

    // `window` let go of every store it held (its page started again). A store no window
    // holds any more is saved and closed; one whose save fails stays open with its changes,
    // for the final save. Its save rate goes on.
    void release(const QString& window);
    // The same, and the window's save rate is forgotten too (the window is gone).
    void forget(const QString& window);
    // Stores open now.
    std::size_t openCount() const { return m_entries.size(); }

private:
    struct Entry {
        explicit Entry(QString path) : store(std::move(path)) {}
        JsonStore store;
        bool autoSave = false;
        QTimer timer;
        // Windows whose changes are not yet on disk; the first of them pays for the save.
        std::set<QString> changedBy;
        QString payer;
    };
    struct Window {
        explicit Window(Clock::time_point now);
        std::set<qint64> held;
        SaveRate rate;
        std::map<qint64, QString> autoSaveErrors;
    };

    Window& windowOf(const QString& window);
    Entry* entryFor(const QString& window, qint64 rid);
    void autoSave(qint64 rid);
    // Writes the entry; on success nobody is owed an earlier failure any more.
    QString write(qint64 rid, Entry& entry);
    void close(qint64 rid);

    QString m_folder;
    std::chrono::milliseconds m_delay;
    Now m_now;
    std::map<qint64, std::unique_ptr<Entry>> m_entries;
    std::map<QString, qint64> m_ids;
    std::map<QString, Window> m_windows;
    qint64 m_nextRid = 1;
};

}  // namespace vexal::plugins
