// The settings store as the pages use it: through the plugin's commands.
#include "plugins/store_plugin.h"

#include "test_support/plugin_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;
using testing::call;
using testing::readFile;
using testing::waitUntil;

// Each test gets a fresh temporary folder and its own started plugin, and talks to it by command
// name and JSON arguments, as a page would. load answers with a number, the rid, which later
// commands pass back to say which store they mean.
class StorePluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.dataDir = tmp.filePath(QStringLiteral("bet.norvik.vexal"));
        services.localDataDir = services.dataDir;
        // 50 ms is the delay before an automatic save. The waits in the tests are measured against
        // it: a 200 ms spin is four delays, long enough for an unwanted save to show up.
        plugin = std::make_unique<StorePlugin>(50ms);
        plugin->start(services.dataDir);
    }

    // Runs a command that must succeed and returns its value. The checks are EXPECTs because
    // gtest's ASSERT macros cannot be used in a function that returns a value, so a failing
    // command is reported and the test goes on with whatever it answered.
    QJsonValue ok(const QString& command, const QJsonObject& args, const QString& window = "main") {
        auto answer = call(*plugin, command, args, {}, window);
        EXPECT_TRUE(answer->settled());
        EXPECT_TRUE(answer->ok()) << command.toStdString() << ": "
                                  << answer->value().toString().toStdString();
        return answer->value();
    }
    // The counterpart of ok() for commands that must be refused: a rejection has to carry a
    // string, which is returned so that a test can look at its wording.
    QString failure(const QString& command, const QJsonObject& args) {
        auto answer = call(*plugin, command, args);
        EXPECT_TRUE(answer->settled());
        EXPECT_FALSE(answer->ok()) << command.toStdString();
        EXPECT_TRUE(answer->value().isString());
        return answer->value().toString();
    }
    QJsonObject fileContent() const { return QJsonDocument::fromJson(readFile(file())).object(); }
    QString file() const { return services.dataDir + QStringLiteral("/settings.bin"); }
    QJsonObject load(const QString& name = "settings.bin") const {
        return {{"path", name}, {"autoSave", true}};
    }

    // Declared before the plugin so that it is destroyed after it: a plugin going away writes its
    // unsaved changes, and the folder must still be there then.
    QTemporaryDir tmp;
    testing::FakeServices services;
    std::unique_ptr<StorePlugin> plugin;
};

// The token is set through one window's rid and read through the other's, then deleted the other
// way round, so sharing is shown in both directions. get answers a pair: the value and whether the
// key exists.
TEST_F(StorePluginTest, WindowsLoadingTheSameNameShareOneStore) {
    const QJsonValue main = ok("load", load(), "main");
    const QJsonValue screen = ok("load", load(), "screen_1_VUZA4ZUV_01J0000000000000000000000");
    ASSERT_TRUE(main.isDouble());
    ASSERT_TRUE(screen.isDouble());

    ok("set", {{"rid", main}, {"key", "access_token"}, {"value", "abc"}});
    EXPECT_EQ(ok("get", {{"rid", screen}, {"key", "access_token"}}), (QJsonArray{"abc", true}));

    ok("delete", {{"rid", screen}, {"key", "access_token"}});
    EXPECT_EQ(ok("get", {{"rid", main}, {"key", "access_token"}}),
              (QJsonArray{QJsonValue::Null, false}));

    // Another name is another store.
    const QJsonValue other = ok("load", load("other.json"));
    EXPECT_NE(other, main);
    EXPECT_EQ(ok("length", {{"rid", other}}), QJsonValue(0));
    EXPECT_EQ(ok("get_store", {{"path", "settings.bin"}}), main);
    // get_store only looks up: a name that was not loaded answers null instead of opening a store.
    EXPECT_EQ(ok("get_store", {{"path", "never-loaded.bin"}}), QJsonValue(QJsonValue::Null));
}

// If two spellings of one Windows file opened two stores, each would hold its own values in
// memory, and a key deleted in one could live on in the other and be written back.
TEST_F(StorePluginTest, NamesThatAliasOnWindowsNeverOpenASecondStore) {
    const QJsonValue rid = ok("load", load());
    ok("set", {{"rid", rid}, {"key", "access_token"}, {"value", "t0k3n"}});
    // Letter case: the same store, so a sign-out through one is a sign-out through all.
    for (const char* alias : {"SETTINGS.BIN", "Settings.bin"}) {
        EXPECT_EQ(ok("load", load(alias)), rid) << alias;
        EXPECT_EQ(ok("get_store", {{"path", alias}}), rid) << alias;
    }
    ok("delete", {{"rid", rid}, {"key", "access_token"}});
    const QJsonValue upper = ok("load", load("SETTINGS.BIN"));
    EXPECT_EQ(ok("get", {{"rid", upper}, {"key", "access_token"}}),
              (QJsonArray{QJsonValue::Null, false}));
    // Names Windows would read as the same file, or as a device, are refused.
    for (const char* alias :
         {"settings.bin.", "settings.bin ", "SETTIN~1.BIN", "CON", "nul.bin", "COM1", "LPT1.bin"})
        EXPECT_TRUE(failure("load", load(alias)).startsWith("store file name")) << alias;
    // Set through the upper-case load, yet it must land in settings.bin; the wait is needed
    // because the save comes after the delay.
    ok("set", {{"rid", upper}, {"key", "k"}, {"value", 1}});
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file()); }));
    // One file on disk, under the name the pages use.
    EXPECT_EQ(QDir(services.dataDir).entryList(QDir::Files),
              QStringList{QStringLiteral("settings.bin")});
}

TEST_F(StorePluginTest, ChangesReachTheFileShortlyAfterwardsWithoutASave) {
    const QJsonValue rid = ok("load", load());
    ok("set", {{"rid", rid}, {"key", "access_token"}, {"value", "first"}});
    ok("set", {{"rid", rid}, {"key", "access_token"}, {"value", "second"}});
    ok("set", {{"rid", rid}, {"key", "count"}, {"value", 3}});
    EXPECT_FALSE(QFileInfo::exists(file()));  // not written synchronously by set
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file()); }, 2s));
    EXPECT_EQ(fileContent(), (QJsonObject{{"access_token", "second"}, {"count", 3}}));

    ok("delete", {{"rid", rid}, {"key", "access_token"}});
    ASSERT_TRUE(waitUntil([&] { return !fileContent().contains("access_token"); }, 2s));
}

TEST_F(StorePluginTest, WithoutAutoSaveOnlyAnExplicitSaveWrites) {
    const QJsonValue rid = ok("load", {{"path", "settings.bin"}, {"autoSave", false}});
    ok("set", {{"rid", rid}, {"key", "k"}, {"value", "v"}});
    testing::spin(200ms);
    EXPECT_FALSE(QFileInfo::exists(file()));
    ok("save", {{"rid", rid}});
    EXPECT_EQ(fileContent(), (QJsonObject{{"k", "v"}}));
}

// With a delay of an hour the timer cannot fire during the test, so the value can reach the file
// only through the plugin's destruction by reset().
TEST_F(StorePluginTest, UnsavedChangesAreWrittenWhenThePluginGoesAway) {
    auto slow = std::make_unique<StorePlugin>(std::chrono::hours(1));
    slow->start(services.dataDir);
    auto load = call(*slow, "load", {{"path", "settings.bin"}, {"autoSave", true}});
    call(*slow, "set", {{"rid", load->value()}, {"key", "access_token"}, {"value", "last"}});
    slow.reset();
    EXPECT_EQ(fileContent(), (QJsonObject{{"access_token", "last"}}));
}

TEST_F(StorePluginTest, DeletingAnAbsentKeyAnswersFalseAndChangesNothing) {
    // QFile::open creates no folders, so the store's folder is made first; the seed is closed
    // before load so that its bytes are on disk by then.
    QDir().mkpath(services.dataDir);
    QFile seed(file());
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(R"({"access_token": "abc"})");
    seed.close();
    // Compared byte for byte later, so a save that merely laid out the same JSON differently would
    // show too.
    const QByteArray before = readFile(file());

    const QJsonValue rid = ok("load", load());
    EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "missing"}}), QJsonValue(false));
    EXPECT_EQ(ok("keys", {{"rid", rid}}), (QJsonArray{"access_token"}));
    testing::spin(200ms);
    EXPECT_EQ(readFile(file()), before);  // no save was made
    EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "access_token"}}), QJsonValue(true));
}

TEST_F(StorePluginTest, ReadingCommandsAnswerInThePagesShapes) {
    const QJsonValue rid = ok("load", load());
    ok("set", {{"rid", rid}, {"key", "a"}, {"value", QJsonObject{{"x", 1}}}});
    ok("set", {{"rid", rid}, {"key", "b"}, {"value", QJsonArray{1, "two"}}});
    ok("set", {{"rid", rid}, {"key", "c"}});  // the page's undefined arrives as no value
    EXPECT_EQ(ok("has", {{"rid", rid}, {"key", "a"}}), QJsonValue(true));
    EXPECT_EQ(ok("has", {{"rid", rid}, {"key", "z"}}), QJsonValue(false));
    // A stored null and an absent key share the value null; the second member tells them apart,
    // true here and false for a key that is not there.
    EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "c"}}), (QJsonArray{QJsonValue::Null, true}));
    EXPECT_EQ(ok("keys", {{"rid", rid}}), (QJsonArray{"a", "b", "c"}));
    EXPECT_EQ(ok("values", {{"rid", rid}}),
              (QJsonArray{QJsonObject{{"x", 1}}, QJsonArray{1, "two"}, QJsonValue::Null}));
    EXPECT_EQ(ok("entries", {{"rid", rid}}), (QJsonArray{QJsonArray{"a", QJsonObject{{"x", 1}}},
                                                         QJsonArray{"b", QJsonArray{1, "two"}},
                                                         QJsonArray{"c", QJsonValue::Null}}));
    EXPECT_EQ(ok("length", {{"rid", rid}}), QJsonValue(3));
    ok("clear", {{"rid", rid}});
    EXPECT_EQ(ok("length", {{"rid", rid}}), QJsonValue(0));
    // A key is put back after clear, so that the empty list below is reset's doing.
    ok("set", {{"rid", rid}, {"key", "a"}, {"value", 1}});
    ok("reset", {{"rid", rid}});
    EXPECT_EQ(ok("keys", {{"rid", rid}}), QJsonArray());
}

TEST_F(StorePluginTest, ReloadReadsTheFileAgain) {
    const QJsonValue rid = ok("load", load());
    ok("set", {{"rid", rid}, {"key", "k"}, {"value", "memory"}});
    // The explicit save makes the file exist with "memory" in it; opening it WriteOnly then
    // truncates it, so the edit replaces the whole content.
    ok("save", {{"rid", rid}});
    QFile edit(file());
    ASSERT_TRUE(edit.open(QIODevice::WriteOnly));
    edit.write(R"({"k": "disk"})");
    edit.close();
    ok("reload", {{"rid", rid}});
    EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "k"}}), (QJsonArray{"disk", true}));
}

TEST_F(StorePluginTest, UnwritableFolderFailsOnlyTheExplicitSave) {
    // The store folder's place is taken by a file.
    QDir().mkpath(tmp.path());
    // A plain file at the folder's path means that neither the folder nor anything in it can be
    // made.
    QFile blocker(services.dataDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QJsonValue rid = ok("load", load());
    ok("set", {{"rid", rid}, {"key", "access_token"}, {"value", "kept"}});
    testing::spin(200ms);  // the automatic save fails quietly
    EXPECT_FALSE(failure("save", {{"rid", rid}}).isEmpty());
    // The failed saves must leave the value in memory, or the save below would have nothing to
    // write.
    EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "access_token"}}), (QJsonArray{"kept", true}));

    // Once the folder can be made, the kept value is written by the next save.
    QFile::remove(services.dataDir);
    ok("save", {{"rid", rid}});
    EXPECT_EQ(fileContent(), (QJsonObject{{"access_token", "kept"}}));
}

// The text breaks off after the colon. load still succeeds, with no keys, and the damaged bytes
// are kept under a settings.bin.corrupt- name, so a later save of the store does not lose them.
TEST_F(StorePluginTest, DamagedFileOpensAsAnEmptyStore) {
    QDir().mkpath(services.dataDir);
    QFile seed(file());
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("{\"access_token\": ");
    seed.close();
    const QJsonValue rid = ok("load", load());
    EXPECT_EQ(ok("length", {{"rid", rid}}), QJsonValue(0));
    const QStringList kept =
        QDir(services.dataDir).entryList({QStringLiteral("settings.bin.corrupt-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(services.dataDir + "/" + kept[0]), QByteArray("{\"access_token\": "));
}

TEST_F(StorePluginTest, RefusesBadNamesAndArguments) {
    struct Case {
        const char* command;
        QJsonObject args;
    };
    const QJsonValue rid = ok("load", load());
    // Built after load because the last two cases need a valid rid, so that only the missing or
    // non-string key is wrong there. The rids before them are an unknown number, a string and a
    // fraction.
    const Case cases[] = {
        {"load", {{"path", "../settings.bin"}, {"autoSave", true}}},
        {"load", {{"path", "/tmp/settings.bin"}}},
        {"load", {{"path", ".cookies"}}},
        {"load", {}},
        {"load", {{"path", "settings.bin"}, {"autoSave", "yes"}}},
        {"get_store", {{"path", 3}}},
        {"get", {{"rid", 9999}, {"key", "k"}}},
        {"get", {{"rid", "1"}, {"key", "k"}}},
        {"get", {{"rid", 1.5}, {"key", "k"}}},
        {"get", {{"rid", rid}}},
        {"set", {{"rid", rid}, {"key", 5}, {"value", 1}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(failure(c.command, c.args).isEmpty()) << c.command;
    // Nothing was created outside the folder, nor the folder itself.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("settings.bin")));
}

}  // namespace
}  // namespace vexal::plugins
