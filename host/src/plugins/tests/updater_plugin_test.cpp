/*
 * Drives the updater plugin without a network: the tests hand it settings through configure(),
 * read back the addresses it would ask, and send it commands as a page would. Expected addresses
 * are built with updaterTarget() and updaterArch(), so they do not depend on the platform the
 * tests run on; the last test checks those two functions themselves.
 */
#include "plugins/updater_plugin.h"

#include "test_support/plugin_calls.h"

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

using testing::call;

TEST(UpdaterPlugin, CheckFillsTheAddressesAndFindsNoUpdate) {
    UpdaterPlugin plugin;
    config::UpdaterConfig settings;
    settings.endpoints = {QStringLiteral(
        "https://updates.norvik.bet/update/norvik/vexal/{{target}}-{{arch}}/{{current_version}}")};
    settings.pubkey = QStringLiteral("a2V5");
    settings.windowsInstallMode = QStringLiteral("passive");
    plugin.configure(settings, QStringLiteral("0.1.1"));

    // On x86-64 Linux the filled address ends in "linux-x86_64/0.1.1".
    EXPECT_EQ(plugin.checkAddresses(),
              QStringList{QStringLiteral("https://updates.norvik.bet/update/norvik/vexal/") +
                          updaterTarget() + "-" + updaterArch() + "/0.1.1"});
    auto check = call(plugin, "check", {});
    ASSERT_TRUE(check->settled());
    EXPECT_TRUE(check->ok());
    EXPECT_TRUE(check->value().isNull());
}

// The version is written out in the expected address, so a change of the configured version needs
// the same change here.
TEST(UpdaterPlugin, ThisBuildsConfigurationAsksForItsOwnVersion) {
    const config::AppConfig app = config::makeAppConfig();
    UpdaterPlugin plugin;
    plugin.configure(app.updater, app.identity.version);
    // An ASSERT, to stop before element 0 of an empty list is read below.
    ASSERT_EQ(plugin.checkAddresses().size(), 1);
    EXPECT_TRUE(plugin.checkAddresses()[0].endsWith(
        QStringLiteral("/update/norvik/vexal/%1-%2/0.1.1").arg(updaterTarget(), updaterArch())))
        << plugin.checkAddresses()[0].toStdString();
}

TEST(UpdaterPlugin, NothingToDownloadOrInstall) {
    // No configure() is needed: these commands are refused without looking at the settings.
    UpdaterPlugin plugin;
    for (const char* command : {"download", "install", "download_and_install"}) {
        auto answer = call(plugin, command, {});
        ASSERT_TRUE(answer->settled());
        EXPECT_FALSE(answer->ok()) << command;
        EXPECT_FALSE(answer->value().toString().isEmpty());
    }
}

TEST(UpdaterPlugin, NamesThisBuildsTarget) {
    // Every build names one of the update service's targets, and its architecture in the
    // service's words rather than Qt's ("i386", "arm64" and "arm" are Qt's).
    EXPECT_TRUE(QStringList({"windows", "linux", "macos"}).contains(updaterTarget()))
        << updaterTarget().toStdString();
    EXPECT_FALSE(updaterArch().isEmpty());
    EXPECT_FALSE(QStringList({"i386", "arm64", "arm"}).contains(updaterArch()))
        << updaterArch().toStdString();
    // ...and the one the tests run on, its own.
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    EXPECT_EQ(updaterTarget(), "linux");
    EXPECT_EQ(updaterArch(), "x86_64");
#endif
}

}  // namespace
}  // namespace vexal::plugins
