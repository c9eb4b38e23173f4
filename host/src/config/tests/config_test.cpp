/*
 * Checks the record from makeAppConfig() against literal values, build macros and the packaging
 * icon, and checks how updater address templates are filled in. Each test builds its own record,
 * so the tests do not depend on their order. ASSERT_ checks stand before code that indexes a list
 * or takes its front, since a failed EXPECT_ would let the test run on into it.
 */
#include "config/app_config.h"
#include "config/updater_endpoint.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vexal::config;

// What the shell reads of the configuration: the identity it reports to pages and names the
// per-user folders by, the one window it opens at start-up, and where pages load from.
TEST(AppConfig, IdentityMainWindowAndPageSource) {
    const AppConfig c = makeAppConfig();
    EXPECT_EQ(c.identity.productName, "Norvik Vexal");
    EXPECT_EQ(c.identity.version, "0.1.1");
    EXPECT_EQ(c.identity.identifier, VEXAL_IDENTIFIER);

    ASSERT_EQ(c.windows.size(), 1u);
    const WindowConfig& w = c.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.createAtStartup);
    EXPECT_EQ(w.page, "index.html");
    EXPECT_EQ(w.title, "Norvik Vexal");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(w.size, (Size{500, 600}));
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.transparent && w.resizable && w.visible && w.focus);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.alwaysOnTop);

    EXPECT_EQ(c.build.useDevServer, VEXAL_DEV_SERVER_ON);
    EXPECT_EQ(c.build.devUrl, "http://localhost:1430");
}

TEST(AppConfig, UpdaterSettings) {
    const AppConfig c = makeAppConfig();
    const QJsonObject u = c.updater.toJson();
    const QJsonArray endpoints = u.value("endpoints").toArray();
    ASSERT_EQ(endpoints.size(), 1);
    EXPECT_EQ(endpoints.at(0).toString(),
              c.updateServer + "/update/norvik/vexal/{{target}}-{{arch}}/{{current_version}}");
    // Comparing the whole object also fails if another key appears under "windows".
    EXPECT_EQ(u.value("windows").toObject(), (QJsonObject{{"installMode", "passive"}}));

    // The key is Base64 (152 characters) of a two-line minisign public-key text.
    const QString pubkey = u.value("pubkey").toString();
    // 152 Base64 characters are 38 groups of four, so the text decodes to at most 114 bytes.
    EXPECT_EQ(pubkey.size(), 152);
    // Aborting on errors makes a stray character fail the test; by default the decoder skips it.
    const auto decoded =
        QByteArray::fromBase64Encoding(pubkey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded);
    // trimmed() drops a final newline, which would otherwise give split() a third, empty element.
    const QList<QByteArray> lines = (*decoded).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("untrusted comment: minisign public key "));
    const QByteArray key = QByteArray::fromBase64(lines[1]);
    EXPECT_EQ(key.size(), 42);  // "Ed", 8-byte key id, 32-byte Ed25519 key
    EXPECT_TRUE(key.startsWith("Ed"));
}

TEST(AppConfig, DefaultWindowIconMatchesThePackagingIcon) {
    const WindowIcon icon = makeAppConfig().defaultWindowIcon;
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    ASSERT_EQ(icon.rgba.size(), 4096);
    QImage png(VEXAL_ICON_PNG);
    ASSERT_FALSE(png.isNull());
    // This format fixes the byte order as R, G, B, A on every platform, matching the layout of
    // icon.rgba.
    png = png.convertToFormat(QImage::Format_RGBA8888);
    // A row is 32 pixels of 4 bytes, so 128 bytes. Row 16 starts at byte 2048; row 31 starts at
    // 3968 and ends at 4096, the full size.
    for (int y : {0, 16, 31}) {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(png.constScanLine(y)), 128),
                  icon.rgba.mid(y * 128, 128))
            << "row " << y;
    }
}

// The cases include percent-encoding in either case, a placeholder used twice, and a template
// without any, which must come back unchanged.
TEST(UpdaterEndpoint, FillsPlainAndPercentEncodedPlaceholders) {
    struct Case {
        const char* tmpl;
        const char* expected;
    } cases[] = {
        {"https://u.example/update/norvik/vexal/{{target}}-{{arch}}/{{current_version}}",
         "https://u.example/update/norvik/vexal/windows-x86_64/0.1.1"},
        {"https://u.example/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d/%7B%7Bcurrent_version%7D%7D",
         "https://u.example/windows-x86_64/0.1.1"},
        {"https://u.example/{{target}}/{{target}}?v={{current_version}}",
         "https://u.example/windows/windows?v=0.1.1"},
        {"https://u.example/static", "https://u.example/static"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fillUpdaterEndpoint(c.tmpl, "windows", "x86_64", "0.1.1"), c.expected) << c.tmpl;
    }
    EXPECT_EQ(updaterEndpoint("linux", "aarch64", "0.1.1"),
              makeAppConfig().updateServer + "/update/norvik/vexal/linux-aarch64/0.1.1");
}
