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

JsonStore::JsonStore(QString filePath) : m_path(std::move(filePath)) {}

QString JsonStore::reload(QString* setAside) {
    QFile file(m_path);
    if (!file.exists()) {
        m_values = {};
        m_unsaved = false;
        return {};
    }
    if (QFileInfo(m_path).isDir() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read store file %1: %2").arg(m_path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read store file %1: %2").arg(m_path, file.errorString());
    file.close();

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

    // Keep the damaged file for inspection instead of overwriting it with the next save.
    const QString base = setAsidePath(m_path, QDateTime::currentDateTimeUtc());
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    QFile damaged(m_path);
    if (!damaged.rename(target))
        return QStringLiteral("store file %1 is not a JSON object and cannot be set aside: %2")
            .arg(m_path, damaged.errorString());
    if (setAside) *setAside = target;
    m_values = {};
    m_unsaved = false;
    return {};
}

QString JsonStore::save() {
    const QString error = writePrivateFileAtomically(m_path, serializeStore(m_values));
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
