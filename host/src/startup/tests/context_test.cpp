/*
 * Checks that the application context comes out complete: configuration, permissions, an asset
 * table that serves the index page at the origin's root, and one well-formed hash per script.
 */
#include "assets/serve.h"
#include "config/page_origin.h"
#include "startup/context_factory.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vexal;

TEST(AppContext, CarriesConfigurationPermissionsAndThePageBuild) {
    const AppContext c = buildAppContext();
    EXPECT_EQ(c.config.identity.productName, "Norvik Vexal");
    EXPECT_FALSE(c.permissions.allowed.empty());
    ASSERT_NE(c.assets, nullptr);

    const assets::ServeResult root =
        assets::serve(*c.assets, config::PageOrigin::origin() + "/", config::PageOrigin::origin());
    EXPECT_EQ(root.key, "/index.html");
    EXPECT_EQ(root.contentType, "text/html");
    EXPECT_EQ(c.assets->size(), std::size_t(c.assets->keys().size()));

    // One hash per script file of the table.
    qsizetype scripts = 0;
    for (const QString& key : c.assets->keys()) scripts += key.endsWith(".js") ? 1 : 0;
    EXPECT_EQ(c.scriptHashes.size(), scripts);
    // A SHA-256 digest is 32 bytes: base64 turns the first 30 into 40 characters and the last 2
    // into 3 plus one =, hence 43 and the padding.
    const QRegularExpression form(QStringLiteral("^'sha256-[A-Za-z0-9+/]{43}='$"));
    for (const QString& h : c.scriptHashes)
        EXPECT_TRUE(form.match(h).hasMatch()) << h.toStdString();
}
