#include "shell/request_policy.h"

#include <gtest/gtest.h>

using namespace vexal::shell;
using vexal::config::PageOrigin;

namespace {

struct Case {
    const char* url;
    bool embedded;  // allowed in a build that serves the embedded pages
    bool dev;       // allowed in a build that loads pages from the dev server (localhost:1430)
};

// What a page may load or send. The game server (localhost:3000) is reached only through the
// host's HTTP client, never by a page.
const Case kSubresources[] = {
    // The app's own files, however the page spells them.
    {"vexal://localhost/assets/main.js", true, true},
    {"vexal://localhost/images/keno_variant_one.png?x=1#y", true, true},
    {"VEXAL://LocalHost/assets/keno.css", true, true},
    {"vexal://localhost/%2e%2e/%2e%2e/etc/passwd", true, true},  // the page server's to refuse
    // The dev server's files and its HMR socket.
    {"http://localhost:1430/@vite/client", false, true},
    {"HTTP://LOCALHOST:1430/keno/main.tsx", false, true},
    {"ws://localhost:1430/?token=x", false, true},
    // Pictures the host hands over inline.
    {"data:image/png;base64,iVBORw0KGgo=", true, true},
    // The game server and other loopback listeners.
    {"http://localhost:3000/api/games", false, false},
    {"http://127.0.0.1:3000/api/games", false, false},
    {"http://localhost:1431/", false, false},
    {"http://localhost/", false, false},
    {"http://127.0.0.1:1430/", false, false},
    {"http://127.0.0.2:1430/", false, false},
    {"http://[::1]:1430/", false, false},
    {"http://0.0.0.0:1430/", false, false},
    {"http://2130706433:1430/", false, false},  // 127.0.0.1 as one number
    {"https://localhost:1430/", false, false},
    {"wss://localhost:1430/", false, false},
    {"ws://localhost:1431/", false, false},
    {"ws://localhost:3000/", false, false},
    {"ws://127.0.0.2:1430/", false, false},
    // The page scheme on another host or port, or without a host.
    {"vexal://localhost.evil.example/", false, false},
    {"vexal://localhost:8080/", false, false},
    {"vexal://evil/", false, false},
    {"vexal:///etc/passwd", false, false},
    {"vexal:localhost/", false, false},
    // Look-alike hosts.
    {"http://localhost.:1430/", false, false},
    {"vexal://localhost./", false, false},
    {"http://l%D0%BEcalhost:1430/", false, false},    // a Cyrillic o (U+043E)
    {"http://xn--lcalhost-nbh:1430/", false, false},  // the same in ASCII form
    {"vexal://l%D0%BEcalhost/", false, false},
    {"http://localhost%2e:1430/", false, false},
    // User info: refused even on an allowed host, and never a way to another.
    {"vexal://localhost@evil.example/", false, false},
    {"vexal://user:pw@localhost/assets/main.js", false, false},
    {"http://localhost:1430@evil.example/", false, false},
    {"http://x@localhost:1430/", false, false},
    // Other schemes.
    {"https://evil.example/", false, false},
    {"ftp://localhost:1430/", false, false},
    {"file:///etc/passwd", false, false},
    {"file://localhost/etc/passwd", false, false},
    {"blob:vexal://localhost/6b1f0b1e-0000-4000-8000-000000000000", false, false},
    {"qrc:/qtwebchannel/qwebchannel.js", false, false},
    {"chrome://gpu", false, false},
    {"devtools://devtools/bundled/inspector.html", false, false},
    {"javascript:alert(1)", false, false},
    {"about:blank", false, false},
    {"", false, false},
};

}  // namespace

TEST(RequestPolicy, APageReachesOnlyTheAppsOrigin) {
    const RequestPolicy embedded{PageOrigin()};
    const RequestPolicy dev{PageOrigin(QUrl("http://localhost:1430"))};
    for (const Case& c : kSubresources) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(embedded.allows(url, RequestKind::Subresource), c.embedded) << c.url;
        EXPECT_EQ(dev.allows(url, RequestKind::Subresource), c.dev) << c.url;
    }
}

TEST(RequestPolicy, FramesLoadOnlyTheAppsPages) {
    const RequestPolicy embedded{PageOrigin()};
    const RequestPolicy dev{PageOrigin(QUrl("http://localhost:1430"))};
    for (const Case& c : kSubresources) {
        const QUrl url(QString::fromUtf8(c.url));
        const bool data = url.scheme() == QLatin1String("data");
        // The same, except that inline content is never a page.
        EXPECT_EQ(embedded.allows(url, RequestKind::Frame), c.embedded && !data) << c.url;
        EXPECT_EQ(dev.allows(url, RequestKind::Frame), c.dev && !data) << c.url;
    }
    for (const char* page : {"data:text/html,<script>alert(1)</script>",
                             "data:text/html;base64,PGgxPng8L2gxPg==", "DATA:text/html,x"}) {
        EXPECT_FALSE(embedded.allows(QUrl(page), RequestKind::Frame)) << page;
        EXPECT_FALSE(dev.allows(QUrl(page), RequestKind::Frame)) << page;
    }
}
