#include "plugins/persistent_cookie_jar.h"

#include "plugins/private_files.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkCookie>

namespace vexal::plugins {

QByteArray serializeCookies(const QList<QNetworkCookie>& cookies, const QDateTime& now) {
    QByteArray out;
    for (const QNetworkCookie& cookie : cookies) {
        if (cookie.isSessionCookie() || cookie.expirationDate() <= now) continue;
        out += cookie.toRawForm(QNetworkCookie::Full);
        out += '\n';
    }
    return out;
}

QList<QNetworkCookie> parseCookieFile(const QByteArray& bytes, const QDateTime& now) {
    QList<QNetworkCookie> out;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line)) {
            if (!cookie.isSessionCookie() && cookie.expirationDate() > now) out.append(cookie);
        }
    }
    return out;
}

PersistentCookieJar::PersistentCookieJar(QString filePath, QObject* parent)
    : QNetworkCookieJar(parent), m_path(std::move(filePath)) {
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(100);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { (void)save(); });
    load();
}

PersistentCookieJar::~PersistentCookieJar() {
    if (m_unsaved) (void)save();
}

void PersistentCookieJar::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;  // no file yet (or unreadable): start with no cookies
    setAllCookies(parseCookieFile(file.readAll(), QDateTime::currentDateTimeUtc()));
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    if (changed) scheduleSave();
    return changed;
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie& cookie) {
    const bool changed = QNetworkCookieJar::insertCookie(cookie);
    if (changed) scheduleSave();
    return changed;
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie& cookie) {
    const bool changed = QNetworkCookieJar::deleteCookie(cookie);
    if (changed) scheduleSave();
    return changed;
}

void PersistentCookieJar::scheduleSave() {
    m_unsaved = true;
    if (!m_saveTimer.isActive()) m_saveTimer.start();
}

QString PersistentCookieJar::save() {
    m_saveTimer.stop();
    const QString error = writePrivateFileAtomically(
        m_path, serializeCookies(allCookies(), QDateTime::currentDateTimeUtc()));
    // A failed write is retried with the next change and when the jar goes away.
    m_unsaved = !error.isEmpty();
    return error;
}

}  // namespace vexal::plugins
