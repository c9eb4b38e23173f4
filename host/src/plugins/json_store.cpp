#include "plugins/json_store.h"

#include "plugins/private_files.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vexal::plugins {

QByteArray serializeStore(const QJsonObject& values) {
    return QJsonDocument(values).toJson(QJsonDocument::Indented);
}

// The indented form is "{\n", the entries joined by ",\n", then "\n}\n"; an empty object is
// "{\n}\n". An entry alone is thus its object's size less those five bytes.
qint64 storeEntrySize(const QString& key, const QJsonValue& value) {
    return serializeStore(QJsonObject{{key, value}}).size() - 5;
}

qint64 storeSize(qsizetype count, qint64 entryBytes) {
    return count == 0 ? 4 : entryBytes + 2 * qint64(count) + 3;
}

std::optional<QJsonObject> parseStore(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

QString setAsidePath(const QString& filePath, const QDateTime& utc) {
    return filePath + QStringLiteral(".corrupt-") +
           utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

JsonStore::JsonStore(QString filePath, qint64 maxFileBytes)
    : m_path(std::move(filePath)), m_maxFileBytes(maxFileBytes) {
    replaceValues({});
}

void JsonStore::replaceValues(QJsonObject values) {
    m_values = std::move(values);
    m_saved = m_values;
    m_size = serializeStore(m_values).size();
}

QString JsonStore::setAside(const QString& why, QString* setAside) {
    // Keep the file for inspection instead of overwriting it with the next save. A symbolic
    // link is renamed itself, never what it points to.
    const QString base = setAsidePath(m_path, QDateTime::currentDateTimeUtc());
    QString target = base;
    for (int n = 2; pathEntryExists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (const QString error = renamePathEntry(m_path, target); !error.isEmpty())
        return QStringLiteral("store file %1 %2 and cannot be set aside: %3")
            .arg(m_path, why, error);
    if (setAside) *setAside = target;
    replaceValues({});
    return {};
}

QString JsonStore::reload(QString* setAside) {
    using Kind = core::FileRead::Kind;
    const core::FileRead read = readPrivateFile(m_path, m_maxFileBytes);
    switch (read.kind) {
    case Kind::Missing:
        replaceValues({});
        return {};
    case Kind::Directory:
        return QStringLiteral("cannot read store file %1: it is a folder").arg(m_path);
    case Kind::SymbolicLink:
        return this->setAside(QStringLiteral("is a symbolic link"), setAside);
    case Kind::NotRegular:
        // A pipe or a device: reading it could wait forever or read without end.
        return this->setAside(QStringLiteral("is not a regular file"), setAside);
    case Kind::TooLarge:
        return this->setAside(QStringLiteral("is larger than %1 bytes").arg(m_maxFileBytes),
                              setAside);
    case Kind::Failed:
        return QStringLiteral("cannot read store file %1: %2")
            .arg(m_path, QString::fromStdString(read.error));
    case Kind::Read:
        break;
    }

    const QByteArray bytes = QByteArray::fromStdString(read.bytes);
    if (bytes.trimmed().isEmpty()) {
        // Nothing to keep: the next save simply fills it.
        replaceValues({});
        return {};
    }
    if (std::optional<QJsonObject> values = parseStore(bytes)) {
        replaceValues(std::move(*values));
        return {};
    }
    return this->setAside(QStringLiteral("is not a JSON object"), setAside);
}

QString JsonStore::save() {
    // The same values as the file holds: writing them again would only wear the disk.
    if (!hasUnsavedChanges()) return {};
    const QByteArray bytes = serializeStore(m_values);
    // What is written must read back: a larger file would be set aside at the next start.
    if (bytes.size() > m_maxFileBytes)
        return QStringLiteral("the store would take %1 bytes, more than %2")
            .arg(bytes.size())
            .arg(m_maxFileBytes);
    const QString error = writePrivateFileAtomically(m_path, bytes);
    if (error.isEmpty()) m_saved = m_values;
    return error;
}

std::optional<QJsonValue> JsonStore::get(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    return *it;
}

QString JsonStore::set(const QString& key, const QJsonValue& value) {
    const auto it = m_values.constFind(key);
    const bool present = it != m_values.constEnd();
    if (present && *it == value) return {};
    const qint64 entries = m_size - storeSize(m_values.size(), 0);
    const qint64 old = present ? storeEntrySize(key, *it) : 0;
    const qsizetype count = m_values.size() + (present ? 0 : 1);
    const qint64 size = storeSize(count, entries - old + storeEntrySize(key, value));
    // Refused as a whole: a file past the limit would not be written, nor read back.
    if (size > m_maxFileBytes)
        return QStringLiteral("cannot set \"%1\": the store would take %2 bytes, more than %3")
            .arg(key.left(64))
            .arg(size)
            .arg(m_maxFileBytes);
    m_values.insert(key, value);
    m_size = size;
    return {};
}

bool JsonStore::remove(const QString& key) {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return false;
    const qint64 entries = m_size - storeSize(m_values.size(), 0) - storeEntrySize(key, *it);
    m_values.remove(key);
    m_size = storeSize(m_values.size(), entries);
    return true;
}

void JsonStore::clear() {
    m_values = {};
    m_size = storeSize(0, 0);
}

QJsonArray JsonStore::values() const {
    QJsonArray out;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) out.append(*it);
    return out;
}

QJsonArray JsonStore::entries() const {
    QJsonArray out;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        out.append(QJsonArray{it.key(), *it});
    return out;
}

}  // namespace vexal::plugins
