#pragma once
// The HTTP client's cookie jar, kept in a file across runs. Persistent cookies (those with an
// expiry) are written, one Set-Cookie line each in the order they were created, at most once per
// save delay while cookies change and when the jar is destroyed; session cookies live in memory
// only, as in a browser. The file is owner-only and replaced atomically.
//
// The jar is bounded as a browser bounds it: a cookie larger than its bound is refused, and
// past the bound on the number of cookies the expired ones go first, then the oldest by
// creation (a cookie that replaces one of the same name, domain and path keeps the creation of
// the one it replaces).
#include "contract/budgets.h"
#include "plugins/save_timer.h"

#include <QNetworkCookieJar>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace vexal::plugins {

struct CookieJarOptions {
    int maxCookies = budget::kCookieJarCookies;
    qsizetype maxCookieBytes = budget::kCookieBytes;
    // Starts the write that follows a change; a Qt timer of one second when null.
    std::unique_ptr<SaveTimer> saveTimer;
    // Writes the file; writePrivateFileAtomically() when null. Empty on success, else the reason.
    std::function<QString(const QString& path, const QByteArray& bytes)> write;
};

class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    explicit PersistentCookieJar(QString filePath, QObject* parent = nullptr);
    PersistentCookieJar(QString filePath, CookieJarOptions options, QObject* parent = nullptr);
    ~PersistentCookieJar() override;

    bool insertCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

    // Writes the persistent cookies now. Empty on success, else the reason.
    QString save();
    // Every cookie, oldest first.
    QList<QNetworkCookie> cookiesByAge() const;

private:
    using Identity = std::tuple<QByteArray, QString, QString>;  // name, domain, path
    static Identity identityOf(const QNetworkCookie& cookie);
    void load();
    void scheduleSave();
    // Drops cookies past the bound: the expired ones, then the oldest.
    void keepWithinBound();

    QString m_path;
    CookieJarOptions m_options;
    std::map<Identity, quint64> m_created;  // creation number of every cookie in the jar
    std::map<quint64, Identity> m_byAge;    // the same, by creation
    quint64 m_nextCreated = 0;
    bool m_unsaved = false;
};

// The file content for `cookies`: the unexpired persistent ones, one full Set-Cookie line each.
QByteArray serializeCookies(const QList<QNetworkCookie>& cookies, const QDateTime& now);
// The unexpired cookies of a file content; lines that are not cookies are skipped.
QList<QNetworkCookie> parseCookieFile(const QByteArray& bytes, const QDateTime& now);
// The bytes a cookie takes: its full Set-Cookie line.
qsizetype cookieBytes(const QNetworkCookie& cookie);

}  // namespace vexal::plugins
