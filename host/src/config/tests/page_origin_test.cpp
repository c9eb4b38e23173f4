/*
 * Pins down which addresses count as the host's own and how page paths become full addresses, with
 * and without a development server. The two table-driven tests put each case under a SCOPED_TRACE,
 * so a failure names its input. The checks work on QUrl values alone, so no page server has to
 * run.
 */
#include "config/page_origin.h"
#include "config/app_config.h"

#include <gtest/gtest.h>

using vexal::config::PageOrigin;

TEST(PageOrigin, OnlyTheHostsOwnPagesAreLocal) {
    const PageOrigin embedded;
    const PageOrigin dev(QUrl("http://localhost:1430"));
    const struct {
        const char* url;
        bool local;
        bool localInDev;
    } cases[] = {
        {"vexal://localhost/", true, true},
        {"vexal://localhost/assets/x.js", true, true},
        {"vexal://localhost/keno/variant_one.html", true, true},
        {"vexal://localhost/screens/monitor.html?index=2#x", true, true},
        {"VEXAL://LOCALHOST/index.html", true, true},
        {"VEXAL://LOCALHOST/", true, true},
        {"https://evil.test/", false, false},
        {"https://localhost/", false, false},
        {"http://localhost/", false, false},
        {"vexal://other/", false, false},
        {"vexal://evil/", false, false},
        {"vexal://localhost.evil.test/", false, false},
        {"vexal://localhost:8080/", false, false},
        {"data:text/html,<script>1</script>", false, false},
        {"data:text/html,x", false, false},
        {"about:blank", false, false},
        {"", false, false},
        {"http://localhost:1430/index.html", false, true},
        {"http://localhost:1430/", false, true},
        {"http://localhost:1431/", false, false},
        {"https://localhost:1430/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(embedded.isLocal(QUrl(c.url)), c.local);
        EXPECT_EQ(dev.isLocal(QUrl(c.url)), c.localInDev);
    }
}

TEST(PageOrigin, OriginTexts) {
    EXPECT_EQ(PageOrigin::scheme(), "vexal");
    EXPECT_EQ(PageOrigin::origin(), "vexal://localhost");
    EXPECT_EQ(PageOrigin::base(), QUrl("vexal://localhost/"));
    EXPECT_EQ(PageOrigin().root(), QUrl("vexal://localhost/"));
    // root() hands back the server address as given, with no slash added.
    EXPECT_EQ(PageOrigin(QUrl("http://localhost:1430")).root(), QUrl("http://localhost:1430"));
}

TEST(PageOrigin, PageAddressesResolveAgainstWherePagesLoadFrom) {
    const PageOrigin embedded;
    const PageOrigin dev(QUrl("http://localhost:1430/"));
    EXPECT_EQ(embedded.resolve("/keno/variant_one.html"),
              QUrl("vexal://localhost/keno/variant_one.html"));
    EXPECT_EQ(embedded.resolve("/screens/monitor.html?index=3"),
              QUrl("vexal://localhost/screens/monitor.html?index=3"));
    // The base path is "/", so a relative address gives the same result as a rooted one.
    EXPECT_EQ(embedded.resolve("keno/variant_one.html"),
              QUrl("vexal://localhost/keno/variant_one.html"));
    // An absolute address keeps its own host: resolve() does not confine pages to the local
    // origin.
    EXPECT_EQ(embedded.resolve("https://example.test/a"), QUrl("https://example.test/a"));
    EXPECT_EQ(dev.resolve("/keno/variant_one.html"),
              QUrl("http://localhost:1430/keno/variant_one.html"));
}

TEST(PageOrigin, ConfiguredPagePathsJoinTheOriginOneWay) {
    // Paths with or without a leading slash, and servers with or without a trailing one, must meet
    // in exactly one slash. The root page loses its file name in both modes.
    const struct {
        const char* devServer;  // "" for the embedded pages
        const char* path;
        const char* url;
    } cases[] = {
        {"", "index.html", "vexal://localhost/"},
        {"", "/index.html", "vexal://localhost/"},
        {"", "/", "vexal://localhost/"},
        {"", "", "vexal://localhost/"},
        {"", "/keno/variant_one.html", "vexal://localhost/keno/variant_one.html"},
        {"", "screens/monitor.html?index=3", "vexal://localhost/screens/monitor.html?index=3"},
        {"http://localhost:1430", "/keno/variant_one.html",
         "http://localhost:1430/keno/variant_one.html"},
        {"http://localhost:1430/", "keno/variant_one.html",
         "http://localhost:1430/keno/variant_one.html"},
        {"http://localhost:1430", "screens/monitor.html?index=3",
         "http://localhost:1430/screens/monitor.html?index=3"},
        {"http://localhost:1430", "index.html", "http://localhost:1430/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.devServer) + " + " + c.path);
        // An empty string must select the default constructor. PageOrigin(QUrl("")) would count as
        // having a development server, and root() would return that empty address.
        const PageOrigin origin = *c.devServer ? PageOrigin(QUrl(c.devServer)) : PageOrigin();
        EXPECT_EQ(origin.pageUrl(c.path).toString(), c.url);
    }
}

// devUrl stays set throughout, so the flag alone decides the outcome. of() reads the build
// settings on each call, so the change shows in the next PageOrigin made.
TEST(PageOrigin, FollowsTheBuildsPageSource) {
    vexal::config::BuildConfig build;
    build.devUrl = "http://localhost:1430";
    build.useDevServer = false;
    EXPECT_FALSE(PageOrigin::of(build).isLocal(QUrl("http://localhost:1430/")));
    EXPECT_EQ(PageOrigin::of(build).root(), QUrl("vexal://localhost/"));
    build.useDevServer = true;
    EXPECT_TRUE(PageOrigin::of(build).isLocal(QUrl("http://localhost:1430/")));
    EXPECT_EQ(PageOrigin::of(build).root(), QUrl("http://localhost:1430"));
}
