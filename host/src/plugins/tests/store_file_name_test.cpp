#include "plugins/store_file_name.h"

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

TEST(StoreFileName, AcceptsPlainNamesAndRefusesEverythingThatLeavesTheFolder) {
    struct Case {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        {QStringLiteral("settings.bin"), true},
        {QStringLiteral("settings"), true},
        {QStringLiteral("a..b.json"), true},
        {QStringLiteral("ñandú store.json"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral(".cookies"), false},
        {QStringLiteral("../settings.bin"), false},
        {QStringLiteral("sub/settings.bin"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("..\\settings.bin"), false},
        {QStringLiteral("C:\\settings.bin"), false},
        {QStringLiteral("C:settings.bin"), false},
        {QStringLiteral("settings.bin:stream"), false},
        {QStringLiteral("settings") + QChar(0) + QStringLiteral(".bin"), false},
        {QStringLiteral("settings\n.bin"), false},
    };
    for (const Case& c : cases) {
        const QString error = storeFileNameError(c.name);
        EXPECT_EQ(error.isEmpty(), c.accepted)
            << c.name.toStdString() << " -> " << error.toStdString();
    }
}

}  // namespace
}  // namespace vexal::plugins
