#pragma once
// The HTTP client's cookie jar, kept in a file across runs. Persistent cookies (those with an
// expiry) are written, one Set-Cookie line each, shortly after every change and when the jar is
// destroyed; session cookies live in memory only, as in a browser. The file is owner-only and
// replaced atomically.
#include <QNetworkCookieJar>
#include <QTimer>

namespace vexal::plugins {

class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    explicit PersistentCookieJar(QString filePath, QObject* parent = nullptr);
    ~PersistentCookieJar() override;

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

    // Writes the persistent cookies now. Empty on success, else the reason.
    QString save();

private:
    void load();
    void scheduleSave();

    QString m_path;
    QTimer m_saveTimer;
    bool m_unsaved = false;
};

// The file content for `cookies`: the unexpired persistent ones, one full Set-Cookie line each.
QByteArray serializeCookies(const QList<QNetworkCookie>& cookies, const QDateTime& now);
// The unexpired cookies of a file content; lines that are not cookies are skipped.
QList<QNetworkCookie> parseCookieFile(const QByteArray& bytes, const QDateTime& now);

}  // namespace vexal::plugins
