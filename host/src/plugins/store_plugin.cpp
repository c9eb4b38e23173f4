#include "plugins/store_plugin.h"

#include "contract/args.h"
#include "contract/services.h"

#include <QJsonArray>

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

// The error text of a save that failed, the automatic one included.
QString saveFailure(const QString& reason) { return u"failed to save the store: %1"_s.arg(reason); }

QJsonValue stringList(const QStringList& list) { return QJsonArray::fromStringList(list); }

// "get_store": the resource id of the store the window holds at `path`, or null.
void findStore(StoreRegistry& registry, const QString& window, const QString& path,
               Responder& answer) {
    const std::optional<qint64> rid = registry.find(window, path);
    answer.resolve(rid ? QJsonValue(double(*rid)) : QJsonValue(QJsonValue::Null));
}

// "load": opens the store at `path` (or finds it open) and answers its resource id.
void loadStore(StoreRegistry& registry, const QString& window, const QString& path,
               const QJsonObject& args, Responder& answer) {
    const QJsonValue autoSave = args.value("autoSave"_L1);
    if (!autoSave.isUndefined() && !autoSave.isNull() && !autoSave.isBool()) {
        answer.reject(argumentError(u"load"_s, "autoSave"_L1, u"expected a boolean"_s));
        return;
    }
    const StoreRegistry::Opened opened = registry.open(window, path, autoSave.toBool(true));
    if (!opened.rid)
        answer.reject(opened.error);
    else
        answer.resolve(double(*opened.rid));
}

// One command on an open store: the store, its resource id and the call's arguments.
struct StoreCall {
    StoreRegistry& registry;
    const QString& window;
    qint64 rid;
    JsonStore& store;
    const QJsonObject& args;
    const QString& key;  // empty for the commands that take none
    Responder& answer;
};

void getValue(const StoreCall& c) {
    const std::optional<QJsonValue> value = c.store.get(c.key);
    c.answer.resolve(QJsonArray{value.value_or(QJsonValue::Null), value.has_value()});
}

void setValue(const StoreCall& c) {
    // A value the page left undefined is not sent at all: it is stored as null.
    const QJsonValue value = c.args.value("value"_L1);
    if (const QString error =
            c.store.set(c.key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
        !error.isEmpty()) {
        c.answer.reject(error);
        return;
    }
    c.registry.changed(c.window, c.rid);
    c.answer.resolve(QJsonValue::Null);
}

void hasKey(const StoreCall& c) { c.answer.resolve(c.store.has(c.key)); }

void deleteKey(const StoreCall& c) {
    const bool removed = c.store.remove(c.key);
    c.registry.changed(c.window, c.rid);
    c.answer.resolve(removed);
}

// "clear" and "reset": no defaults are configured for any store, so a reset empties it too.
void clearStore(const StoreCall& c) {
    c.store.clear();
    c.registry.changed(c.window, c.rid);
    c.answer.resolve(QJsonValue::Null);
}

void listKeys(const StoreCall& c) { c.answer.resolve(stringList(c.store.keys())); }
void listValues(const StoreCall& c) { c.answer.resolve(c.store.values()); }
void listEntries(const StoreCall& c) { c.answer.resolve(c.store.entries()); }
void countEntries(const StoreCall& c) { c.answer.resolve(double(c.store.length())); }

void reloadStore(const StoreCall& c) {
    const QString error = c.registry.reload(c.window, c.rid);
    if (error.isEmpty())
        c.answer.resolve(QJsonValue::Null);
    else
        c.answer.reject(error);
}

void saveStore(const StoreCall& c) {
    const QString error = c.registry.save(c.window, c.rid);
    if (error.isEmpty())
        c.answer.resolve(QJsonValue::Null);
    else
        c.answer.reject(saveFailure(error));
}

struct StoreCommand {
    QStringView name;
    bool takesKey;
    void (*run)(const StoreCall&);
};

constexpr StoreCommand kStoreCommands[] = {
    {u"get", true, getValue},         {u"set", true, setValue},
    {u"has", true, hasKey},           {u"delete", true, deleteKey},
    {u"clear", false, clearStore},    {u"reset", false, clearStore},
    {u"keys", false, listKeys},       {u"values", false, listValues},
    {u"entries", false, listEntries}, {u"length", false, countEntries},
    {u"reload", false, reloadStore},  {u"save", false, saveStore},
};

const StoreCommand* findCommand(const QString& command) {
    for (const StoreCommand& entry : kStoreCommands) {
        if (command == entry.name) return &entry;
    }
    return nullptr;
}

// The commands addressed to an open store by its resource id ("rid").
void runOnStore(StoreRegistry& registry, const QString& window, const QString& command,
                const QJsonObject& args, Responder& answer) {
    const std::optional<qint64> rid = ridArg(args);
    if (!rid) {
        answer.reject(argumentError(command, "rid"_L1, u"expected a resource id"_s));
        return;
    }
    JsonStore* store = registry.store(window, *rid);
    if (!store) {
        answer.reject(u"unknown store resource id %1"_s.arg(*rid));
        return;
    }
    const StoreCommand* entry = findCommand(command);
    if (!entry) {
        answer.reject(u"unknown command plugin:store|%1"_s.arg(command));
        return;
    }
    QString key;
    if (entry->takesKey) {
        std::optional<QString> given = stringArg(args, "key"_L1);
        if (!given) {
            answer.reject(argumentError(command, "key"_L1, u"expected a string"_s));
            return;
        }
        key = std::move(*given);
    }
    // An automatic save of this window's changes failed since its last call: this call is
    // refused with that failure and does nothing. A save or a reload answers for itself.
    if (entry->run != saveStore && entry->run != reloadStore) {
        if (const QString failed = registry.takeAutoSaveError(window, *rid); !failed.isEmpty()) {
            answer.reject(saveFailure(failed));
            return;
        }
    }
    entry->run(StoreCall{registry, window, *rid, *store, args, key, answer});
}

}  // namespace

StorePlugin::StorePlugin(std::chrono::milliseconds autoSaveDelay, StoreRegistry::Now now)
    : m_autoSaveDelay(autoSaveDelay), m_now(std::move(now)) {}

StorePlugin::~StorePlugin() = default;

void StorePlugin::setup(const AppContext&, ShellServices& services) {
    start(services.appDataDir());
}

void StorePlugin::start(const QString& folder) {
    m_registry = std::make_unique<StoreRegistry>(folder, m_autoSaveDelay, m_now);
}

bool StorePlugin::isLive(const QString& windowLabel, quint64 document) {
    Window& window = m_windows[windowLabel];
    if (document < window.current || (window.goneUpTo != 0 && document <= window.goneUpTo))
        return false;
    // A newer document than announced: its start is on its way; the older ones are gone.
    if (document > window.current) documentStarted(windowLabel, document);
    return true;
}

void StorePlugin::documentStarted(const QString& windowLabel, quint64 document) {
    Window& window = m_windows[windowLabel];
    if (document <= window.current) return;
    window.current = document;
    // The new document loads what it needs again, within its own budget.
    if (m_registry) m_registry->release(windowLabel);
}

void StorePlugin::documentsGone(const QString& windowLabel, quint64 lastDocument) {
    Window& window = m_windows[windowLabel];
    window.goneUpTo = std::max(window.goneUpTo, lastDocument);
    window.current = std::max(window.current, lastDocument);
    if (m_registry) m_registry->forget(windowLabel);
}

void StorePlugin::handle(const QString& command, const Invocation& inv,
                         const std::vector<const permissions::Grant*>&) {
    Responder& answer = *inv.responder;
    if (!m_registry) {
        answer.reject(u"the settings store is not set up"_s);
        return;
    }
    if (!isLive(inv.windowLabel, inv.document)) {
        answer.reject(u"the page that asked is gone"_s);
        return;
    }
    if (command != u"load" && command != u"get_store") {
        runOnStore(*m_registry, inv.windowLabel, command, inv.args, answer);
        return;
    }
    const std::optional<QString> path = stringArg(inv.args, "path"_L1);
    if (!path)
        answer.reject(argumentError(command, "path"_L1, u"expected a string"_s));
    else if (command == u"get_store")
        findStore(*m_registry, inv.windowLabel, *path, answer);
    else
        loadStore(*m_registry, inv.windowLabel, *path, inv.args, answer);
}

}  // namespace vexal::plugins
