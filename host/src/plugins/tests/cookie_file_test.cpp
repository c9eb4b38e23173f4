/*
 * Round trip of the cookie file text: the same moment is passed to writing and reading, so expiry
 * is checked without waiting.
 */
#include "plugins/persistent_cookie_jar.h"

#include <QDateTime>
#include <QNetworkCookie>

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

QNetworkCookie cookie(const char* name, const QDateTime& expires) {
    QNetworkCookie c(name, "v");
    c.setDomain("api.norvik.bet");
    c.setPath("/");
    c.setExpirationDate(expires);  // invalid: a session cookie
    return c;
}

TEST(CookieFile, KeepsOnlyUnexpiredPersistentCookiesAcrossARoundTrip) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray file = serializeCookies(
        {cookie("keep", now.addDays(1)), cookie("expired", now.addSecs(-1)), cookie("session", {})},
        now);
    // The garbage line and the empty line after the good entry must be skipped without costing it.
    const QList<QNetworkCookie> read = parseCookieFile(file + "not a cookie line\n\n", now);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].name(), "keep");
    EXPECT_EQ(read[0].domain(), "api.norvik.bet");
    // Compared in whole seconds, since now carries milliseconds that a cookie's text date does
    // not.
    EXPECT_EQ(read[0].expirationDate().toSecsSinceEpoch(), now.addDays(1).toSecsSinceEpoch());

    // A cookie that expired while the program was not running is dropped on reading.
    EXPECT_TRUE(parseCookieFile(file, now.addDays(2)).isEmpty());
}

}  // namespace
}  // namespace vexal::plugins
