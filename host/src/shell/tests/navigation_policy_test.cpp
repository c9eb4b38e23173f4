#include "shell/navigation_policy.h"

#include <gtest/gtest.h>
#include <QJsonArray>

using namespace vexal::shell;
using vexal::config::PageOrigin;

// Every frame, the window's own and any frame inside a page, is held to the same origin.
TEST(Navigation, EveryFrameStaysOnTheApplicationsOrigin) {
    struct Case {
        const char* url;
        bool embedded;  // allowed in a build that serves the embedded pages
        bool dev;       // allowed in a build that loads pages from the dev server
    };
    const Case cases[] = {
        // The application's own pages, routes and reloads.
        {"vexal://localhost/", true, false},
        {"vexal://localhost/keno/variant_one.html", true, false},
        {"vexal://localhost/vexal#route", true, false},
        {"VEXAL://LOCALHOST/login", true, false},
        {"http://localhost:1430/", false, true},
        {"http://localhost:1430/keno/variant_one.html?x=1", false, true},
        // Another origin, however it is spelled.
        {"https://evil.example/", false, false},
        {"http://localhost:3000/", false, false},
        {"http://localhost:1431/", false, false},
        {"https://localhost:1430/", false, false},
        {"http://127.0.0.1:1430/", false, false},
        {"vexal://localhost.evil.example/", false, false},
        {"vexal://evil/", false, false},
        {"vexal://localhost:8080/", false, false},
        {"vexal://user@evil/", false, false},
        {"vexal:///etc/passwd", false, false},
        {"vexal:localhost/", false, false},
        {"file:///etc/passwd", false, false},
        {"file:///C:/Users/caja/Desktop/x.html", false, false},
        {"data:text/html,<h1>x</h1>", false, false},
        {"javascript:alert(1)", false, false},
        {"about:blank", false, false},
        {"blob:vexal://localhost/6b1f0b1e-0000-4000-8000-000000000000", false, false},
        {"view-source:vexal://localhost/", false, false},
        {"chrome://gpu", false, false},
        {"devtools://devtools/bundled/inspector.html", false, false},
        {"about:srcdoc", false, false},
        {"http://127.0.0.2:1430/", false, false},
        {"http://[::1]:1430/", false, false},
        {"http://localhost.:1430/", false, false},
        {"http://l%D0%BEcalhost:1430/", false, false},  // a Cyrillic o (U+043E)
        {"ws://localhost:1430/", false, false},
        {"ftp://localhost/", false, false},
        {"qrc:/qtwebchannel/qwebchannel.js", false, false},
        {"", false, false},
    };
    const PageOrigin embedded;
    const PageOrigin dev(QUrl("http://localhost:1430"));
    for (const Case& c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(mayNavigate(embedded, url), c.embedded) << c.url;
        // The dev build's pages are the dev server's; the embedded origin still counts as its own.
        EXPECT_EQ(mayNavigate(dev, url), c.dev || c.embedded) << c.url;
    }
}

TEST(FileDrop, OnlyDropsOfLocalFilesAreReported) {
    const QPoint at(120, 45);
    const auto payload = fileDropPayload(
        {QUrl::fromLocalFile("/home/caja/tabla de pagos.pdf"), QUrl("file:///tmp/a%0Ab")}, at);
    ASSERT_TRUE(payload);
    EXPECT_EQ((*payload)["paths"].toArray(),
              (QJsonArray{"/home/caja/tabla de pagos.pdf", "/tmp/a\nb"}));
    EXPECT_EQ((*payload)["position"].toObject(), (QJsonObject{{"x", 120}, {"y", 45}}));

    // Links, pages and anything that is not only files: the page's own drop, never reported.
    const QList<QList<QUrl>> refused = {
        {},
        {QUrl("https://evil.example/")},
        {QUrl("vexal://localhost/")},
        {QUrl("data:text/html,x")},
        {QUrl("javascript:alert(1)")},
        {QUrl::fromLocalFile("/tmp/a"), QUrl("https://evil.example/")},
        {QUrl("file:")},
        {QUrl()},
    };
    for (const auto& urls : refused) {
        QStringList text;
        for (const QUrl& u : urls) text << u.toString();
        EXPECT_FALSE(fileDropPayload(urls, at)) << text.join(' ').toStdString();
    }
}
