/*
 * Keeps a cookie jar in memory and mirrors its lasting cookies to a file, one cookie per line.
 * Each cookie gets a creation number, held in two maps that mirror each other: m_created finds the
 * number by identity, m_byAge finds the identity by number. Insertions and deletions update both
 * and mark the jar unsaved, and a timer later calls save(). The numbers decide which cookies go
 * when the jar is too full and the order in which they are written, so age survives a restart.
 */
#include "plugins/persistent_cookie_jar.h"

#include "plugins/private_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QNetworkCookie>

#include <algorithm>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;

// Cookies change in bursts (a sign-in sets a few, a hostile answer thousands): one write per
// second at most.
constexpr std::chrono::milliseconds kSaveDelay = 1s;

bool isExpired(const QNetworkCookie& cookie, const QDateTime& now) {
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

}  // namespace

QByteArray serializeCookies(const QList<QNetworkCookie>& cookies, const QDateTime& now) {
    QByteArray out;
    for (const QNetworkCookie& cookie : cookies) {
        // Session cookies are never written, so they end with the jar.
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

qsizetype cookieBytes(const QNetworkCookie& cookie) {
    return cookie.toRawForm(QNetworkCookie::Full).size();
}

PersistentCookieJar::PersistentCookieJar(QString filePath, QObject* parent)
    : PersistentCookieJar(std::move(filePath), CookieJarOptions{}, parent) {}

PersistentCookieJar::PersistentCookieJar(QString filePath, CookieJarOptions options,
                                         QObject* parent)
    : QNetworkCookieJar(parent), m_path(std::move(filePath)), m_options(std::move(options)) {
    // Both defaults must be in place before load(), whose insertions start the timer through
    // scheduleSave().
    if (!m_options.saveTimer) m_options.saveTimer = std::make_unique<QtSaveTimer>(kSaveDelay);
    if (!m_options.write) m_options.write = writePrivateFileAtomically;
    m_options.saveTimer->due = [this] { (void)save(); };
    load();
    // The jar may outlive the event loop: what changed is written when the application quits.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_unsaved) (void)save();
        });
}

PersistentCookieJar::~PersistentCookieJar() {
    if (m_unsaved) (void)save();
    // The callback captures this, so it is cleared once the last save is done.
    m_options.saveTimer->due = nullptr;
}

PersistentCookieJar::Identity PersistentCookieJar::identityOf(const QNetworkCookie& cookie) {
    return {cookie.name(), cookie.domain(), cookie.path()};
}

void PersistentCookieJar::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;  // no file yet (or unreadable): start with no cookies
    // In file order, which is the order of creation; the bounds apply as to any cookie.
    for (const QNetworkCookie& cookie :
         parseCookieFile(file.readAll(), QDateTime::currentDateTimeUtc()))
        (void)insertCookie(cookie);
    // The insertions above marked the jar unsaved and started the timer; both are undone so that
    // merely reading the file does not cause a write.
    m_options.saveTimer->stop();
    m_unsaved = false;
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie& cookie) {
    if (cookieBytes(cookie) > m_options.maxCookieBytes) return false;
    const Identity identity = identityOf(cookie);
    // Looked up before the base class call, which erases the old record when it replaces a cookie.
    // A cookie numbered 3 thus keeps 3 when its value changes, instead of becoming the newest. A
    // number used up by a failed insertion leaves a harmless gap, as only the order counts.
    const auto known = m_created.find(identity);
    const quint64 created = known == m_created.end() ? m_nextCreated++ : known->second;
    // Replaces a cookie of the same identity (through deleteCookie) or, for one already
    // expired, only deletes.
    const bool inserted = QNetworkCookieJar::insertCookie(cookie);
    // For an expired cookie the deletion has already updated the records and scheduled a save, if
    // there was one to delete.
    if (!inserted) return false;
    m_created[identity] = created;
    m_byAge[created] = identity;
    keepWithinBound();
    scheduleSave();
    return true;
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie& cookie) {
    const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
    if (!deleted) return false;
    const auto known = m_created.find(identityOf(cookie));
    if (known != m_created.end()) {
        m_byAge.erase(known->second);
        m_created.erase(known);
    }
    scheduleSave();
    return true;
}

// Drops expired cookies first, then the oldest until the limit holds: live cookies numbered 5, 7,
// 8 and 9 under a limit of 3 lose number 5. The loops run over copies of the list, so deleting
// inside them is possible.
void PersistentCookieJar::keepWithinBound() {
    if (allCookies().size() <= m_options.maxCookies) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie& cookie : allCookies())
        if (isExpired(cookie, now)) (void)deleteCookie(cookie);
    while (allCookies().size() > m_options.maxCookies && !m_byAge.empty()) {
        // A copy, because deleteCookie() erases the map entry it is read from.
        const Identity oldest = m_byAge.begin()->second;
        bool found = false;
        for (const QNetworkCookie& cookie : allCookies()) {
            if (identityOf(cookie) != oldest) continue;
            found = deleteCookie(cookie);
            break;
        }
        // Removing the stale record also keeps the loop moving; otherwise the same oldest entry
        // would be picked forever.
        if (!found) {  // not in the jar any more: only the record goes
            m_created.erase(oldest);
            m_byAge.erase(m_byAge.begin());
        }
    }
}

QList<QNetworkCookie> PersistentCookieJar::cookiesByAge() const {
    QList<QNetworkCookie> cookies = allCookies();
    std::stable_sort(cookies.begin(), cookies.end(),
                     [this](const QNetworkCookie& a, const QNetworkCookie& b) {
                         const auto ia = m_created.find(identityOf(a));
                         const auto ib = m_created.find(identityOf(b));
                         // A cookie without a record counts as 0 and sorts to the front.
                         const quint64 ca = ia == m_created.end() ? 0 : ia->second;
                         const quint64 cb = ib == m_created.end() ? 0 : ib->second;
                         return ca < cb;
                     });
    return cookies;
}

void PersistentCookieJar::scheduleSave() {
    m_unsaved = true;
    m_options.saveTimer->start();
}

QString PersistentCookieJar::save() {
    // A pending timer is stopped because this write already covers its changes.
    m_options.saveTimer->stop();
    const QString error =
        m_options.write(m_path, serializeCookies(cookiesByAge(), QDateTime::currentDateTimeUtc()));
    // A failed write is retried with the next change and when the jar goes away.
    m_unsaved = !error.isEmpty();
    return error;
}

}  // namespace vexal::plugins
