#include "plugins/json_store.h"

#include "plugins/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vexal::plugins {

QByteArray serializeStore(const QJsonObject& values) {
    return QJsonDocument(values).toJson(QJsonDocument::Indented);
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
    : m_path(std::move(filePath)), m_maxFileBytes(maxFileBytes) {}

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
    m_values = {};
    m_unsaved = false;
    return {};
}

QString JsonStore::reload(QString* setAside) {
    switch (pathEntryKind(m_path)) {
    case PathEntryKind::Missing:
        m_values = {};
        m_unsaved = false;
        return {};
    case PathEntryKind::Directory:
        return QStringLiteral("cannot read store file %1: it is a folder").arg(m_path);
    case PathEntryKind::SymbolicLink:
        return this->setAside(QStringLiteral("is a symbolic link"), setAside);
    case PathEntryKind::Other:
        // A pipe or a device: opening it could wait forever or read without end.
        return this->setAside(QStringLiteral("is not a regular file"), setAside);
    case PathEntryKind::RegularFile:
        break;
    }

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read store file %1: %2").arg(m_path, file.errorString());
    if (file.size() > m_maxFileBytes) {
        file.close();
        return this->setAside(QStringLiteral("is larger than %1 bytes").arg(m_maxFileBytes),
                              setAside);
    }
    // At most one byte past the limit: a file that grew meanwhile is still caught.
    const QByteArray bytes = file.read(m_maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read store file %1: %2").arg(m_path, file.errorString());
    file.close();
    if (bytes.size() > m_maxFileBytes)
        return this->setAside(QStringLiteral("is larger than %1 bytes").arg(m_maxFileBytes),
                              setAside);

    if (bytes.trimmed().isEmpty()) {
        // Nothing to keep: the next save simply fills it.
        m_values = {};
        m_unsaved = false;
        return {};
    }
    if (std::optional<QJsonObject> values = parseStore(bytes)) {
        m_values = std::move(*values);
        m_unsaved = false;
        return {};
    }
    return this->setAside(QStringLiteral("is not a JSON object"), setAside);
}

QString JsonStore::save() {
    const QByteArray bytes = serializeStore(m_values);
    // What is written must read back: a larger file would be set aside at the next start.
    if (bytes.size() > m_maxFileBytes)
        return QStringLiteral("the store would take %1 bytes, more than %2")
            .arg(bytes.size())
            .arg(m_maxFileBytes);
    const QString error = writePrivateFileAtomically(m_path, bytes);
    if (error.isEmpty()) m_unsaved = false;
    return error;
}

std::optional<QJsonValue> JsonStore::get(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    return *it;
}

void JsonStore::set(const QString& key, const QJsonValue& value) {
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd() && *it == value) return;
    m_values.insert(key, value);
    m_unsaved = true;
}

bool JsonStore::remove(const QString& key) {
    if (!m_values.contains(key)) return false;
    m_values.remove(key);
    m_unsaved = true;
    return true;
}

void JsonStore::clear() {
    if (m_values.isEmpty()) return;
    m_values = {};
    m_unsaved = true;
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
