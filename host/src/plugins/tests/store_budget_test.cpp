// What one window may do with the settings store (contract/budgets.h): how many store files it
// holds, how large a file may grow, how often its saves write; and how a failed automatic save
// reaches the window whose changes it carried. Each refusal answers with the command's error
// text and leaves the store as it was.
#include "contract/budgets.h"
#include "plugins/store_plugin.h"

#include "test_support/plugin_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;
using testing::call;
using testing::readFile;
using testing::waitUntil;
using Clock = StoreRegistry::Clock;

constexpr auto kMain = "main";
constexpr auto kScreen = "screen_1_VUZA4ZUV_01J0000000000000000000000";

class StoreBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = tmp.filePath(QStringLiteral("bet.norvik.vexal"));
        plugin = std::make_unique<StorePlugin>(20ms, [this] { return now; });
        plugin->start(folder);
    }

    std::shared_ptr<vexal::testing::RecordingResponder> run(const QString& command,
                                                            const QJsonObject& args,
                                                            const QString& window = kMain,
                                                            quint64 document = 0) {
        auto answer = call(*plugin, command, args, {}, window, document);
        EXPECT_TRUE(answer->settled()) << command.toStdString();
        return answer;
    }
    QJsonValue ok(const QString& command, const QJsonObject& args, const QString& window = kMain,
                  quint64 document = 0) {
        auto answer = run(command, args, window, document);
        EXPECT_TRUE(answer->ok()) << command.toStdString() << ": "
                                  << answer->value().toString().toStdString();
        return answer->value();
    }
    QString refused(const QString& command, const QJsonObject& args, const QString& window = kMain,
                    quint64 document = 0) {
        auto answer = run(command, args, window, document);
        EXPECT_FALSE(answer->ok()) << command.toStdString();
        return answer->value().toString();
    }
    static QJsonObject load(const QString& name, bool autoSave = true) {
        return {{"path", name}, {"autoSave", autoSave}};
    }
    QString file(const QString& name = "settings.bin") const { return folder + "/" + name; }
    QJsonObject content(const QString& name = "settings.bin") const {
        return QJsonDocument::fromJson(readFile(file(name))).object();
    }
    std::size_t openStores() { return plugin->registry()->openCount(); }

    QTemporaryDir tmp;
    QString folder;
    Clock::time_point now = Clock::time_point(1h);
    std::unique_ptr<StorePlugin> plugin;
};

TEST_F(StoreBudgetTest, AWindowHoldsAtMostItsStoreFilesAndLetsGoWhenItsPageGoes) {
    const int n = budget::kStoreFilesPerWindow;
    QJsonValue first;
    for (int i = 0; i < n; ++i) {
        const QJsonValue rid = ok("load", load(QStringLiteral("s%1.json").arg(i)));
        if (i == 0) first = rid;
        ok("set", {{"rid", rid}, {"key", "k"}, {"value", i}});
    }
    const QString expected =
        QStringLiteral("too many store files open in this window (at most %1)").arg(n);
    // A file more is refused, whether or not another window has it open; nothing is opened.
    ok("load", load("shared.json"), kScreen);
    const std::size_t before = openStores();
    EXPECT_EQ(refused("load", load("extra.json")), expected);
    EXPECT_EQ(refused("load", load("shared.json")), expected);
    EXPECT_EQ(openStores(), before);
    EXPECT_FALSE(QFileInfo::exists(file("extra.json")));
    // What it holds it may load again, under any spelling of the name.
    EXPECT_EQ(ok("load", load("S0.JSON")), first);
    EXPECT_EQ(ok("get", {{"rid", first}, {"key", "k"}}), (QJsonArray{0, true}));
    // Another window has a budget of its own, and cannot reach a store it does not hold.
    EXPECT_EQ(refused("get", {{"rid", first}, {"key", "k"}}, kScreen),
              QStringLiteral("unknown store resource id %1").arg(first.toInteger()));
    EXPECT_EQ(ok("get_store", {{"path", "s0.json"}}, kScreen), QJsonValue(QJsonValue::Null));

    // The page starts again: its stores are saved and closed (but the one another window
    // holds), and the new document has the whole budget.
    plugin->documentStarted(kMain, 7);
    EXPECT_EQ(openStores(), 1u);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(content(QStringLiteral("s%1.json").arg(i)), (QJsonObject{{"k", i}}));
    // The old document's calls are refused; its ids mean nothing to the new one.
    EXPECT_EQ(refused("get", {{"rid", first}, {"key", "k"}}, kMain, 6),
              QStringLiteral("the page that asked is gone"));
    EXPECT_FALSE(refused("get", {{"rid", first}, {"key", "k"}}, kMain, 7).isEmpty());
    for (int i = 0; i < n; ++i) ok("load", load(QStringLiteral("t%1.json").arg(i)), kMain, 7);

    plugin->documentsGone(kScreen, 3);
    plugin->documentsGone(kMain, 7);
    EXPECT_EQ(openStores(), 0u);
}

TEST_F(StoreBudgetTest, ASetThatWouldOutgrowTheFileIsRefusedAndChangesNothing) {
    const QJsonValue rid = ok("load", load("settings.bin"));
    ok("set", {{"rid", rid}, {"key", "access_token"}, {"value", "t0k3n"}});
    ok("save", {{"rid", rid}});
    const QByteArray onDisk = readFile(file());

    const QString huge(budget::kStoreFileBytes, QLatin1Char('x'));
    for (const char* key : {"access_token", "padding"}) {
        SCOPED_TRACE(key);
        const QString error = refused("set", {{"rid", rid}, {"key", key}, {"value", huge}});
        EXPECT_TRUE(error.startsWith(
            QStringLiteral("cannot set \"%1\": the store would take ").arg(QLatin1StringView(key))))
            << error.toStdString();
        EXPECT_TRUE(
            error.endsWith(QStringLiteral(" bytes, more than %1").arg(budget::kStoreFileBytes)))
            << error.toStdString();
    }
    EXPECT_EQ(ok("entries", {{"rid", rid}}), (QJsonArray{QJsonArray{"access_token", "t0k3n"}}));
    testing::spin(100ms);
    EXPECT_EQ(readFile(file()), onDisk);
}

TEST_F(StoreBudgetTest, SavesThatWriteAreBoundedPerWindowOnItsClock) {
    const QJsonValue rid = ok("load", load("settings.bin", false));
    const auto change = [&](int i, const QString& window = kMain) {
        ok("set", {{"rid", rid}, {"key", "n"}, {"value", i}}, window);
    };
    // A save with nothing to write costs nothing, however many.
    for (int i = 0; i < 3 * budget::kStoreSaveBurst; ++i) ok("save", {{"rid", rid}});
    EXPECT_FALSE(QFileInfo::exists(file()));

    for (int i = 1; i <= budget::kStoreSaveBurst; ++i) {
        change(i);
        ok("save", {{"rid", rid}});
    }
    change(1000);
    const QString limit =
        QStringLiteral(
            "failed to save the store: too many saves from this window (at most %1 a second, "
            "%2 at once)")
            .arg(budget::kStoreSavesPerSecond)
            .arg(budget::kStoreSaveBurst);
    EXPECT_EQ(refused("save", {{"rid", rid}}), limit);
    // Refused, the save wrote nothing, and the change is still there, unsaved.
    EXPECT_EQ(content(), (QJsonObject{{"n", budget::kStoreSaveBurst}}));
    EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "n"}}), (QJsonArray{1000, true}));

    // Another window's saves are its own.
    ok("load", load("settings.bin", false), kScreen);
    ok("save", {{"rid", rid}}, kScreen);
    EXPECT_EQ(content(), (QJsonObject{{"n", 1000}}));

    // The rate refills: one save per 1/rate seconds, no more.
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(1s) / budget::kStoreSavesPerSecond;
    now += interval - 1ms;
    change(1001);
    EXPECT_EQ(refused("save", {{"rid", rid}}), limit);
    now += 1ms;
    ok("save", {{"rid", rid}});
    EXPECT_EQ(content(), (QJsonObject{{"n", 1001}}));
    // The rate is spent again, but a save with nothing left to write is no save.
    ok("save", {{"rid", rid}});
}

TEST_F(StoreBudgetTest, AnAutomaticSavePastTheRateWaitsForItInsteadOfFailing) {
    const QJsonValue rid = ok("load", load("settings.bin"));
    const QString limitStart = QStringLiteral("failed to save the store: too many saves");
    // Spend the whole burst.
    for (int i = 0; i < budget::kStoreSaveBurst; ++i) {
        ok("set", {{"rid", rid}, {"key", "n"}, {"value", i}});
        ok("save", {{"rid", rid}});
    }
    ok("set", {{"rid", rid}, {"key", "n"}, {"value", "late"}});
    testing::spin(150ms);  // the automatic save is due, but the window's rate is spent
    EXPECT_EQ(content(), (QJsonObject{{"n", budget::kStoreSaveBurst - 1}}));
    // Nothing failed: the window's next call goes through.
    EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "n"}}), (QJsonArray{"late", true}));
    now += 1s;
    ASSERT_TRUE(waitUntil([&] { return content() == QJsonObject{{"n", "late"}}; }, 2s));
}

TEST_F(StoreBudgetTest, AFailedAutomaticSaveIsToldToTheWindowWhoseChangeItCarriedOnce) {
    // The store folder's place is taken by a file: no save can succeed.
    ASSERT_TRUE(QDir().mkpath(tmp.path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QJsonValue rid = ok("load", load("settings.bin"));
    EXPECT_EQ(ok("load", load("settings.bin"), kScreen), rid);
    ok("set", {{"rid", rid}, {"key", "access_token"}, {"value", "kept"}});
    testing::spin(150ms);  // the automatic save runs and fails

    // The window that made the change hears of it at its next call, which does nothing else.
    const QString error = refused("delete", {{"rid", rid}, {"key", "access_token"}});
    EXPECT_TRUE(error.startsWith(QStringLiteral("failed to save the store: ")))
        << error.toStdString();
    EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "access_token"}}), (QJsonArray{"kept", true}));
    // Once: the call after goes through. The other window changed nothing and hears nothing.
    EXPECT_EQ(ok("has", {{"rid", rid}, {"key", "access_token"}}, kScreen), QJsonValue(true));

    // An explicit save answers for itself; once writing works, no old failure is left over.
    EXPECT_TRUE(refused("save", {{"rid", rid}}).startsWith("failed to save the store: "));
    ok("set", {{"rid", rid}, {"key", "more"}, {"value", 1}});
    testing::spin(150ms);
    ASSERT_TRUE(QFile::remove(folder));
    ok("save", {{"rid", rid}});
    EXPECT_EQ(content(), (QJsonObject{{"access_token", "kept"}, {"more", 1}}));
    EXPECT_EQ(ok("keys", {{"rid", rid}}), (QJsonArray{"access_token", "more"}));
}

}  // namespace
}  // namespace vexal::plugins
