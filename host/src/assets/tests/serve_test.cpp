/*
 * Drives the serving rule from request address to answer. One table of addresses runs against the
 * generated fixture assets and compares status, key, type and body; a second checks the path, key
 * and candidate steps on their own. Two further tests build small tables in memory, one with
 * entries that fail to decompress and one without an index page.
 */
#include "assets/serve.h"
#include "assets/tests/test_tables.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vexal::assets;
using vexal::assets::testing::MemoryTable;

namespace {

// Has no trailing "/", so a row's path can be appended as it stands.
const QString kOrigin = QStringLiteral("vexal://localhost");

// key starts with "/", so it can follow the directory directly. EXPECT is used rather than ASSERT
// because GoogleTest's ASSERT macros return without a value and need a void function.
QByteArray fixture(const QString& key) {
    QFile f(QStringLiteral(VEXAL_FIXTURE_DIR) + key);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << key.toStdString();
    return f.readAll();
}

}  // namespace

// Each row runs the whole chain. For "/screens/monitor?index=2#x" the query and fragment go, p is
// "screens/monitor", the key "/screens/monitor" yields nothing and "/screens/monitor.html"
// answers. For "/assets/%F1and%FA.txt" the two escaped bytes decode to U+FFFD, so no candidate
// matches before the index page.
TEST(Serve, RequestAddressesOfTheFixtureTable) {
    struct Case {
        const char* url;  // behind the origin unless it has a scheme
        // The entry expected to answer, and also the fixture file whose bytes the body must equal.
        const char* key;
        const char* type;
    } cases[] = {
        // the root and console routes
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/vexal", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/Index.html", "/index.html",
         "text/html"},  // no such key: falls through to the last candidate
        // query and fragment never take part
        {"/screens/monitor.html?index=3", "/screens/monitor.html", "text/html"},
        {"/screens/monitor.html#top", "/screens/monitor.html", "text/html"},
        {"/screens/monitor?index=2#x", "/screens/monitor.html", "text/html"},
        {"/?a=/keno/variant_one.html", "/index.html", "text/html"},
        // candidate order: p, p.html, p/index.html, index.html
        {"/screens/monitor", "/screens/monitor.html", "text/html"},
        {"/docs", "/docs/index.html", "text/html"},
        {"/docs/", "/docs/index.html", "text/html"},
        {"/keno/", "/index.html", "text/html"},
        {"/keno", "/index.html", "text/html"},
        {"/keno/variant_one.html/", "/keno/variant_one.html", "text/html"},
        // decoding and key normalisation
        {"/keno%2Fvariant_one.html", "/keno/variant_one.html", "text/html"},
        {"/keno//variant_one.html", "/keno/variant_one.html", "text/html"},
        {"//keno/./variant_one.html", "/keno/variant_one.html", "text/html"},
        {"/keno\\variant_one.html", "/keno/variant_one.html", "text/html"},
        {"/keno%5Cvariant_one.html", "/keno/variant_one.html", "text/html"},
        {"/keno%2fvariant%5fone%2Ehtml", "/keno/variant_one.html", "text/html"},
        {"/assets/../keno/variant_one.html", "/index.html", "text/html"},  // ".." matches nothing
        {"/%2E%2E/keno/variant_one.html", "/index.html", "text/html"},
        {"/assets/%C3%B1and%C3%BA.txt", "/assets/ñandú.txt", "text/plain"},
        {"/assets/%F1and%FA.txt", "/index.html", "text/html"},  // Latin-1 bytes are not UTF-8
        // missing files get the console page, typed by its content
        {"/assets/missing.js", "/index.html", "text/html"},
        {"/assets/missing.css", "/index.html", "text/html"},
        {"/assets/MAIN-T3st0003.js", "/index.html", "text/html"},
        // types
        {"/assets/face-T3st0001.woff2", "/assets/face-T3st0001.woff2", "application/font-woff"},
        {"/assets/face-T3st0001.woff", "/assets/face-T3st0001.woff", "application/font-woff"},
        {"/assets/face-T3st0001.ttf", "/assets/face-T3st0001.ttf", "application/font-sfnt"},
        {"/assets/logo-T3st0006.svg", "/assets/logo-T3st0006.svg", "image/svg+xml"},
        {"/assets/main-T3st0003.js", "/assets/main-T3st0003.js", "text/javascript"},
        {"/assets/shared-T3st0005.js?v=1", "/assets/shared-T3st0005.js", "text/javascript"},
        {"/assets/main-T3st0004.css", "/assets/main-T3st0004.css", "text/css"},
        {"/assets/picture-T3st0002.png", "/assets/picture-T3st0002.png", "image/png"},
        {"/images/preview.png", "/images/preview.png", "image/png"},
        {"/assets/data.json", "/assets/data.json", "application/json"},
        // addresses outside the origin give the empty path
        {"https://evil.example/keno/variant_one.html", "/index.html", "text/html"},
        {"vexal://localhost.evil/keno/variant_one.html", "/index.html", "text/html"},
        {"vexal://localhost:8080/keno/variant_one.html", "/index.html", "text/html"},
        {"VEXAL://LOCALHOST/keno/variant_one.html", "/keno/variant_one.html", "text/html"},
    };
    for (const Case& c : cases) {
        const QString raw = QString::fromUtf8(c.url);
        // Rows with a scheme test addresses outside the origin or in another letter case and go in
        // unchanged; the others get the origin in front.
        const QString url = raw.contains("://") ? raw : kOrigin + raw;
        const ServeResult r = serve(fixtureAssets(), url, kOrigin);
        // Puts the address into the message of any failure below.
        SCOPED_TRACE(url.toStdString());
        // Holds for addresses with no entry of their own too, since the index page answers them.
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.key, QString::fromUtf8(c.key));
        EXPECT_EQ(r.contentType, c.type);
        // Compares with the file on disk, so the body must be the decompressed bytes and not the
        // stored stream.
        EXPECT_EQ(r.body, fixture(QString::fromUtf8(c.key)));
    }
}

// Decoding comes after the cuts: "a%3Fb?c" loses "?c" first and then turns into "a?b". Incomplete
// or non-hex escapes ("a%", "a%4", "%zz") pass through unchanged, and an address outside the
// origin ends as "index.html".
TEST(Serve, RequestPathSteps) {
    struct Case {
        const char* url;
        const char* path;
    } cases[] = {
        {"vexal://localhost", "index.html"},
        {"vexal://localhost/", "index.html"},
        {"vexal://localhost//", ""},  // one trailing "/" removed, then the leading one: p is empty
        {"vexal://localhost/keno/", "keno"},
        {"vexal://localhost/a%20b", "a b"},
        {"vexal://localhost/%FF%C3%BA", "\xEF\xBF\xBD\xC3\xBA"},   // U+FFFD then "ú"
        {"vexal://localhost/%E2%82", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // truncated sequence
        {"vexal://localhost/a%", "a%"},
        {"vexal://localhost/a%4", "a%4"},
        {"vexal://localhost/%41%4a%4A", "AJJ"},
        {"vexal://localhost/%zz", "%zz"},
        {"vexal://localhost/a%3Fb?c", "a?b"},
        {"vexal://localhost/?x", "index.html"},
        {"http://localhost:1430/keno", "index.html"},
    };
    for (const auto& c : cases) {
        // The origin has a trailing "/" here, unlike kOrigin; requestPath strips it, so both forms
        // must give the same path.
        EXPECT_EQ(requestPath(c.url, "vexal://localhost/"), QString::fromUtf8(c.path)) << c.url;
    }
    EXPECT_EQ(toKey("keno//variant_one.html"), "/keno/variant_one.html");
    // The segments are ".", "a", ".", "b" and an empty one; only "a" and "b" are kept.
    EXPECT_EQ(toKey("./a\\.\\b/"), "/a/b");
    EXPECT_EQ(toKey("a/../b"), "/a/../b");
    EXPECT_EQ(candidates("keno"),
              (QStringList{"keno", "keno.html", "keno/index.html", "index.html"}));
}

// A broken entry sits on the first candidate of both requests. The monitor request moves on to p +
// ".html"; the keno request has no other entry of its own and runs through to the index page.
TEST(Serve, EntryThatDoesNotDecompressIsSkippedForTheNextCandidate) {
    MemoryTable t;
    t.file("/index.html", "<!DOCTYPE html><title>console</title>")
        .raw("/screens/monitor", QByteArray("\x00\x01corrupt", 9))
        .file("/screens/monitor.html", "<html><p>monitor</p></html>")
        .raw("/keno/variant_one.html", QByteArray("garbage"));
    const ServeResult monitor = serve(t.table(), kOrigin + "/screens/monitor", kOrigin);
    EXPECT_EQ(monitor.key, "/screens/monitor.html");
    EXPECT_EQ(monitor.body, "<html><p>monitor</p></html>");
    EXPECT_EQ(monitor.contentType, "text/html");

    const ServeResult keno = serve(t.table(), kOrigin + "/keno/variant_one.html", kOrigin);
    // The broken entry gives no error status, because a later candidate still answers.
    EXPECT_EQ(keno.status, 200);
    EXPECT_EQ(keno.key, "/index.html");
    EXPECT_EQ(keno.contentType, "text/html");
}

// The keys tried are "/missing", "/missing.html", "/missing/index.html" and "/index.html". None is
// in the table, and the unrelated "/a.js" must not be offered instead.
TEST(Serve, TableWithoutConsolePageAnswersNotFound) {
    MemoryTable t;
    t.file("/a.js", "export {}");
    const ServeResult r = serve(t.table(), kOrigin + "/missing", kOrigin);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.key.isEmpty());
}
