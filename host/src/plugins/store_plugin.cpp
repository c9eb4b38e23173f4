#include "plugins/store_plugin.h"

#include "contract/args.h"
#include "contract/services.h"

#include <QJsonArray>

namespace vexal::plugins {
namespace {

using namespace Qt::StringLiterals;

QJsonValue stringList(const QStringList& list) { return QJsonArray::fromStringList(list); }

}  // namespace

StorePlugin::StorePlugin(std::chrono::milliseconds autoSaveDelay)
    : m_autoSaveDelay(autoSaveDelay) {}

StorePlugin::~StorePlugin() = default;

void StorePlugin::setup(const AppContext&, ShellServices& services) {
    start(services.appDataDir());
}

void StorePlugin::start(const QString& folder) {
    m_registry = std::make_unique<StoreRegistry>(folder, m_autoSaveDelay);
}

void StorePlugin::handle(const QString& command, const Invocation& inv,
                         const std::vector<const permissions::Grant*>&) {
    Responder& answer = *inv.responder;
    if (!m_registry) {
        answer.reject(u"the settings store is not set up"_s);
        return;
    }
    const QJsonObject& args = inv.args;

    if (command == u"load" || command == u"get_store") {
        const std::optional<QString> path = stringArg(args, "path"_L1);
        if (!path) {
            answer.reject(argumentError(command, "path"_L1, u"expected a string"_s));
            return;
        }
        if (command == u"get_store") {
            const std::optional<qint64> rid = m_registry->find(*path);
            answer.resolve(rid ? QJsonValue(double(*rid)) : QJsonValue(QJsonValue::Null));
            return;
        }
        const QJsonValue autoSave = args.value("autoSave"_L1);
        if (!autoSave.isUndefined() && !autoSave.isNull() && !autoSave.isBool()) {
            answer.reject(argumentError(command, "autoSave"_L1, u"expected a boolean"_s));
            return;
        }
        const StoreRegistry::Opened opened = m_registry->open(*path, autoSave.toBool(true));
        if (!opened.rid)
            answer.reject(opened.error);
        else
            answer.resolve(double(*opened.rid));
        return;
    }

    const std::optional<qint64> rid = ridArg(args);
    if (!rid) {
        answer.reject(argumentError(command, "rid"_L1, u"expected a resource id"_s));
        return;
    }
    JsonStore* store = m_registry->store(*rid);
    if (!store) {
        answer.reject(u"unknown store resource id %1"_s.arg(*rid));
        return;
    }

    // Commands taking a key.
    if (command == u"get" || command == u"set" || command == u"has" || command == u"delete") {
        const std::optional<QString> key = stringArg(args, "key"_L1);
        if (!key) {
            answer.reject(argumentError(command, "key"_L1, u"expected a string"_s));
            return;
        }
        if (command == u"get") {
            const std::optional<QJsonValue> value = store->get(*key);
            answer.resolve(QJsonArray{value.value_or(QJsonValue::Null), value.has_value()});
        } else if (command == u"set") {
            // A value the page left undefined is not sent at all: it is stored as null.
            const QJsonValue value = args.value("value"_L1);
            store->set(*key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
            m_registry->changed(*rid);
            answer.resolve(QJsonValue::Null);
        } else if (command == u"has") {
            answer.resolve(store->has(*key));
        } else {
            const bool removed = store->remove(*key);
            m_registry->changed(*rid);
            answer.resolve(removed);
        }
        return;
    }

    if (command == u"clear" || command == u"reset") {
        // No defaults are configured for any store, so a reset empties it like clear.
        store->clear();
        m_registry->changed(*rid);
        answer.resolve(QJsonValue::Null);
    } else if (command == u"keys") {
        answer.resolve(stringList(store->keys()));
    } else if (command == u"values") {
        answer.resolve(store->values());
    } else if (command == u"entries") {
        answer.resolve(store->entries());
    } else if (command == u"length") {
        answer.resolve(double(store->length()));
    } else if (command == u"reload") {
        const QString error = m_registry->reload(*rid);
        if (error.isEmpty())
            answer.resolve(QJsonValue::Null);
        else
            answer.reject(error);
    } else if (command == u"save") {
        const QString error = m_registry->save(*rid);
        if (error.isEmpty())
            answer.resolve(QJsonValue::Null);
        else
            answer.reject(u"failed to save the store: %1"_s.arg(error));
    } else {
        answer.reject(u"unknown command plugin:store|%1"_s.arg(command));
    }
}

}  // namespace vexal::plugins
