#pragma once
// One settings store: a JSON object of keys and values kept in memory and backed by one file.
// Plain class: no timers, no signals; the registry decides when to save.
#include "contract/budgets.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace vexal::plugins {

class JsonStore {
public:
    // `maxFileBytes`: the most the file may take, read or written (budget::kStoreFileBytes
    // unless a test asks for less).
    explicit JsonStore(QString filePath, qint64 maxFileBytes = budget::kStoreFileBytes);

    const QString& filePath() const { return m_path; }

    // Replaces the values with the file's content. A missing or empty file gives an empty store.
    // A file that is not one JSON object, is larger than the limit, is a symbolic link (it is
    // not followed) or is not a regular file (a pipe, a device) is renamed aside (see
    // setAsidePath()) and the store starts empty; `setAside` receives the new name. Returns an
    // empty string on success; on failure (the file cannot be read, is a folder, or cannot be
    // set aside) the values are left unchanged and the reason is returned.
    QString reload(QString* setAside = nullptr);

    // Writes the values to the file (atomically, owner-only; never through a symbolic link)
    // when they differ from what was last read or written; when they do not, nothing is
    // written. Returns an empty string on success; on failure (also when the content would
    // exceed the limit) the values stay in memory, still unsaved, and the file is unchanged.
    QString save();

    // True when the values differ from what was last read or written.
    bool hasUnsavedChanges() const { return m_values != m_saved; }
    // The size of the file the values make (serializeStore()), kept as they change.
    qint64 serializedSize() const { return m_size; }

    std::optional<QJsonValue> get(const QString& key) const;
    bool has(const QString& key) const { return m_values.contains(key); }
    // Sets `key`. Refused, with the store left as it was, when the file would then exceed the
    // limit; empty on success, else the reason.
    QString set(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);  // true when the key was present
    void clear();
    QStringList keys() const { return m_values.keys(); }
    QJsonArray values() const;
    QJsonArray entries() const;  // [[key, value], ...]
    qsizetype length() const { return m_values.size(); }

private:
    QString setAside(const QString& why, QString* setAside);
    void replaceValues(QJsonObject values);

    QString m_path;
    qint64 m_maxFileBytes;
    QJsonObject m_values;
    QJsonObject m_saved;  // what the file holds, as last read or written
    qint64 m_size = 0;    // serializeStore(m_values).size()
};

// The file content of a store.
QByteArray serializeStore(const QJsonObject& values);
// What one entry adds to serializeStore()'s size, separators aside (see storeSize()).
qint64 storeEntrySize(const QString& key, const QJsonValue& value);
// serializeStore()'s size for `count` entries whose storeEntrySize()s add up to `entryBytes`.
qint64 storeSize(qsizetype count, qint64 entryBytes);
// The values of a store file's content, or nullopt when it is not one JSON object.
std::optional<QJsonObject> parseStore(const QByteArray& bytes);
// The name under which a damaged store file is kept: "<file>.corrupt-<yyyyMMddTHHmmssZ>".
QString setAsidePath(const QString& filePath, const QDateTime& utc);

}  // namespace vexal::plugins
