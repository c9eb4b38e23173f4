#include "shell/page_origin.h"

#include <gtest/gtest.h>

using vexal::shell::PageOrigin;

TEST(PageOrigin, OnlyTheHostsOwnPagesAreLocal) {
    const PageOrigin embedded(QUrl("vexal://localhost/"));
    const PageOrigin dev(QUrl("vexal://localhost/"), QUrl("http://localhost:1430"));
    const struct {
        const char* url;
        bool local;
        bool localInDev;
    } cases[] = {
        {"vexal://localhost/", true, true},
        {"vexal://localhost/keno/variant_one.html", true, true},
        {"vexal://localhost/screens/monitor.html?index=2#x", true, true},
        {"VEXAL://LOCALHOST/index.html", true, true},
        {"https://evil.test/", false, false},
        {"https://localhost/", false, false},
        {"http://localhost/", false, false},
        {"vexal://other/", false, false},
        {"vexal://localhost.evil.test/", false, false},
        {"vexal://localhost:8080/", false, false},
        {"data:text/html,<script>1</script>", false, false},
        {"about:blank", false, false},
        {"", false, false},
        {"http://localhost:1430/index.html", false, true},
        {"http://localhost:1431/", false, false},
        {"https://localhost:1430/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(embedded.isLocal(QUrl(c.url)), c.local);
        EXPECT_EQ(dev.isLocal(QUrl(c.url)), c.localInDev);
    }
}

TEST(PageOrigin, PageAddressesResolveAgainstWherePagesLoadFrom) {
    const PageOrigin embedded(QUrl("vexal://localhost/"));
    const PageOrigin dev(QUrl("vexal://localhost/"), QUrl("http://localhost:1430/"));
    EXPECT_EQ(embedded.resolve("/keno/variant_one.html"), QUrl("vexal://localhost/keno/variant_one.html"));
    EXPECT_EQ(embedded.resolve("/screens/monitor.html?index=3"), QUrl("vexal://localhost/screens/monitor.html?index=3"));
    EXPECT_EQ(embedded.resolve("keno/variant_one.html"), QUrl("vexal://localhost/keno/variant_one.html"));
    EXPECT_EQ(embedded.resolve("https://example.test/a"), QUrl("https://example.test/a"));
    EXPECT_EQ(dev.resolve("/keno/variant_one.html"), QUrl("http://localhost:1430/keno/variant_one.html"));
}
