/*
 * Shares open stores between windows: m_ids leads from a folded file name to an id, m_entries from
 * the id to the store, and a window keeps the set of ids it holds. Calls by id pass through
 * entryFor(), so a window reaches only what it opened. Whoever alters a store must then call
 * changed(), which starts the timer that leads through autoSave() to write(). When the last holder
 * lets go the store is saved and dropped, and quitting or destruction saves whatever is still
 * open.
 */
#include "plugins/store_registry.h"

#include "plugins/store_file_name.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace vexal::plugins {

using namespace Qt::StringLiterals;

StoreRegistry::Window::Window(Clock::time_point now)
    : rate(budget::kStoreSavesPerSecond, budget::kStoreSaveBurst, now) {}

StoreRegistry::StoreRegistry(QString folder, std::chrono::milliseconds autoSaveDelay, Now now,
                             QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_delay(autoSaveDelay), m_now(std::move(now)) {
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StoreRegistry::saveAll);
}

StoreRegistry::~StoreRegistry() { saveAll(); }

StoreRegistry::Window& StoreRegistry::windowOf(const QString& window) {
    return m_windows.try_emplace(window, m_now()).first->second;
}

// Null both for an unknown id and for one that only other windows hold, so an id taken from
// another window gives no access.
StoreRegistry::Entry* StoreRegistry::entryFor(const QString& window, qint64 rid) {
    const auto w = m_windows.find(window);
    if (w == m_windows.end() || !w->second.held.contains(rid)) return nullptr;
    const auto it = m_entries.find(rid);
    return it == m_entries.end() ? nullptr : it->second.get();
}

StoreRegistry::Opened StoreRegistry::open(const QString& window, const QString& name,
                                          bool autoSave) {
    if (const QString invalid = storeFileNameError(name); !invalid.isEmpty())
        return {std::nullopt, invalid};
    Window& holder = windowOf(window);
    // If one window opens "SETTINGS.BIN" and another "settings.bin", both get the key
    // "settings.bin" and therefore the same id and the same store.
    const QString key = storeFileKey(name);
    const auto known = m_ids.find(key);
    if (known != m_ids.end() && holder.held.contains(known->second)) {
        m_entries.at(known->second)->autoSave |= autoSave;
        return {known->second, {}};
    }
    // Checked after the case of a store already held, so a window at its limit can still reopen
    // what it has.
    if (holder.held.size() >= std::size_t(budget::kStoreFilesPerWindow))
        return {std::nullopt, u"too many store files open in this window (at most %1)"_s.arg(
                                  budget::kStoreFilesPerWindow)};
    if (known != m_ids.end()) {
        m_entries.at(known->second)->autoSave |= autoSave;
        holder.held.insert(known->second);
        return {known->second, {}};
    }

    auto entry = std::make_unique<Entry>(QDir(m_folder).filePath(key));
    // The file is read before anything is registered: a failed load leaves no entry behind, and
    // the next open tries again.
    if (const QString error = entry->store.reload(); !error.isEmpty()) return {std::nullopt, error};
    entry->autoSave = autoSave;
    entry->timer.setSingleShot(true);
    entry->timer.setInterval(m_delay);
    const qint64 rid = m_nextRid++;
    // The callback carries the id and autoSave() looks the entry up again. The parameter autoSave
    // hides the method, hence the this->.
    connect(&entry->timer, &QTimer::timeout, this, [this, rid] { this->autoSave(rid); });
    m_entries.emplace(rid, std::move(entry));
    m_ids.emplace(key, rid);
    holder.held.insert(rid);
    return {rid, {}};
}

std::optional<qint64> StoreRegistry::find(const QString& window, const QString& name) const {
    if (!storeFileNameError(name).isEmpty()) return std::nullopt;
    const auto it = m_ids.find(storeFileKey(name));
    const auto w = m_windows.find(window);
    if (it == m_ids.end() || w == m_windows.end() || !w->second.held.contains(it->second))
        return std::nullopt;
    return it->second;
}

JsonStore* StoreRegistry::store(const QString& window, qint64 rid) {
    Entry* entry = entryFor(window, rid);
    return entry ? &entry->store : nullptr;
}

void StoreRegistry::changed(const QString& window, qint64 rid) {
    Entry* entry = entryFor(window, rid);
    if (!entry) return;
    entry->changedBy.insert(window);
    // The first window to change the store pays for the whole wait. If A changes it and then B
    // does before the save, A's rate is charged once, while a failure is reported to both through
    // changedBy.
    if (entry->payer.isEmpty()) entry->payer = window;
    // Not restarted by later changes: a steady stream of changes still gets saved.
    if (entry->autoSave && !entry->timer.isActive()) entry->timer.start(m_delay);
}

QString StoreRegistry::write(qint64 rid, Entry& entry) {
    entry.timer.stop();
    // On failure changedBy and payer are left as they are, since autoSave() still reads changedBy
    // to find the windows to tell.
    const QString error = entry.store.save();
    if (!error.isEmpty()) return error;
    entry.changedBy.clear();
    entry.payer.clear();
    // The file now holds everything: an earlier failure no longer says anything true.
    for (auto& [label, w] : m_windows) w.autoSaveErrors.erase(rid);
    return {};
}

void StoreRegistry::autoSave(qint64 rid) {
    const auto it = m_entries.find(rid);
    if (it == m_entries.end()) return;
    Entry& entry = *it->second;
    if (!entry.store.hasUnsavedChanges()) {
        // Changed back to what the file holds: nothing to write, nothing to pay.
        entry.changedBy.clear();
        entry.payer.clear();
        return;
    }
    // The window whose change started the wait pays for the save; past its rate the save
    // waits for the rate instead of failing (a page that is gone pays nothing).
    if (const auto payer = m_windows.find(entry.payer); payer != m_windows.end()) {
        const Clock::time_point now = m_now();
        if (!payer->second.rate.take(now)) {
            // Rounded up, because a wait cut short would fire before the credit is there: 1.2 ms
            // becomes 2 ms, where truncation would give 1 ms and another refusal.
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(payer->second.rate.untilNext(now));
            // Starting with a duration also replaces the timer's interval, which is why changed()
            // passes m_delay again.
            entry.timer.start(std::max(wait, std::chrono::milliseconds(1)));
            return;
        }
    }
    const QString error = write(rid, entry);
    if (error.isEmpty()) return;
    // The changes stay unsaved (the next change or the final save on quit tries again); each
    // window whose changes this save carried hears of it at its next call of this store.
    for (const QString& label : entry.changedBy) {
        const auto w = m_windows.find(label);
        if (w != m_windows.end() && w->second.held.contains(rid))
            w->second.autoSaveErrors[rid] = error;
    }
    entry.changedBy.clear();
    entry.payer.clear();
}

QString StoreRegistry::save(const QString& window, qint64 rid) {
    Entry* entry = entryFor(window, rid);
    if (!entry) return u"unknown store"_s;
    Window& w = m_windows.at(window);
    // This save reports its own outcome.
    w.autoSaveErrors.erase(rid);
    // With nothing to write, the save succeeds without spending any of the window's rate.
    if (!entry->store.hasUnsavedChanges()) {
        entry->timer.stop();
        entry->changedBy.clear();
        entry->payer.clear();
        return {};
    }
    // Unlike autoSave(), an explicit save past the rate is refused at once. The timer is not
    // touched, so an automatic save already waiting still follows.
    if (!w.rate.take(m_now()))
        return u"too many saves from this window (at most %1 a second, %2 at once)"_s
            .arg(budget::kStoreSavesPerSecond)
            .arg(budget::kStoreSaveBurst);
    return write(rid, *entry);
}

QString StoreRegistry::reload(const QString& window, qint64 rid) {
    Entry* entry = entryFor(window, rid);
    if (!entry) return u"unknown store"_s;
    entry->timer.stop();
    const QString error = entry->store.reload();
    if (!error.isEmpty()) {
        changed(window, rid);  // the unsaved changes are still there and still due
        return error;
    }
    // The unsaved changes are gone, and with them anything to report of their saving.
    entry->changedBy.clear();
    entry->payer.clear();
    for (auto& [label, other] : m_windows) other.autoSaveErrors.erase(rid);
    return {};
}

// Hands the failure out once: the error is erased as it is returned, so the window's next call
// goes through unless another automatic save fails.
QString StoreRegistry::takeAutoSaveError(const QString& window, qint64 rid) {
    const auto w = m_windows.find(window);
    if (w == m_windows.end()) return {};
    const auto it = w->second.autoSaveErrors.find(rid);
    if (it == w->second.autoSaveErrors.end()) return {};
    QString error = std::move(it->second);
    w->second.autoSaveErrors.erase(it);
    return error;
}

void StoreRegistry::saveAll() {
    // Asks no window's rate, and one store that fails does not keep the others from being saved.
    for (auto& [rid, entry] : m_entries) {
        entry->timer.stop();
        (void)entry->store.save();
    }
}

void StoreRegistry::release(const QString& window) {
    const auto w = m_windows.find(window);
    if (w == m_windows.end()) return;
    const std::set<qint64> held = std::move(w->second.held);
    // Must be empty before the loop, or this window would count as a holder and nothing would
    // close. With A and B both holding id 3, releasing A keeps it open and releasing B then closes
    // it.
    w->second.held.clear();
    w->second.autoSaveErrors.clear();
    for (const qint64 rid : held) {
        const bool stillHeld =
            std::any_of(m_windows.begin(), m_windows.end(),
                        [rid](const auto& o) { return o.second.held.contains(rid); });
        if (!stillHeld) close(rid);
    }
}

// release() alone keeps the window's rate, so a page that reloads does not get a fresh burst;
// erasing the window drops the rate too, and its next open starts with a full one.
void StoreRegistry::forget(const QString& window) {
    release(window);
    m_windows.erase(window);
}

void StoreRegistry::close(qint64 rid) {
    const auto it = m_entries.find(rid);
    if (it == m_entries.end()) return;
    Entry& entry = *it->second;
    entry.timer.stop();
    // Kept open with its changes when they cannot be written now: the final save tries again.
    if (!entry.store.save().isEmpty()) return;
    // The name goes together with the entry, since open() expects an id found in m_ids to exist in
    // m_entries. After a failed save both stay, and the next open of that name gets the same id
    // with the unsaved changes.
    for (auto id = m_ids.begin(); id != m_ids.end(); ++id) {
        if (id->second == rid) {
            m_ids.erase(id);
            break;
        }
    }
    m_entries.erase(it);
}

}  // namespace vexal::plugins
