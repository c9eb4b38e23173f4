// The store core against real files: corruption, permissions, atomic replacement, failures.
#include "plugins/json_store.h"

#include "test_support/plugin_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

namespace vexal::plugins {
namespace {

using testing::readFile;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_ino;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

class JsonStoreTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString folder() const { return tmp.filePath(QStringLiteral("bet.norvik.vexal")); }
    QString file() const { return folder() + QStringLiteral("/settings.bin"); }
};

TEST_F(JsonStoreTest, SavedFileReadsBackAsTheSameObject) {
    JsonStore store(file());
    ASSERT_EQ(store.reload(), QString());  // no file yet: empty
    store.set(QStringLiteral("access_token"), QStringLiteral("t0k3n"));
    store.set(QStringLiteral("nested"), QJsonObject{{"a", QJsonArray{1, true, QJsonValue::Null}}});
    ASSERT_EQ(store.save(), QString());
    EXPECT_FALSE(store.hasUnsavedChanges());

    const QJsonDocument doc = QJsonDocument::fromJson(readFile(file()));
    EXPECT_EQ(doc.object(),
              (QJsonObject{{"access_token", "t0k3n"},
                           {"nested", QJsonObject{{"a", QJsonArray{1, true, QJsonValue::Null}}}}}));
    JsonStore again(file());
    ASSERT_EQ(again.reload(), QString());
    EXPECT_EQ(again.get(QStringLiteral("access_token")), QJsonValue(QStringLiteral("t0k3n")));
}

TEST_F(JsonStoreTest, FileIsOwnerOnlyAndFolderIsPrivate) {
    JsonStore store(file());
    store.set(QStringLiteral("access_token"), QStringLiteral("secret"));
    ASSERT_EQ(store.save(), QString());
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);

    // A file that was readable by others before is tightened by the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0644), 0);
    store.set(QStringLiteral("access_token"), QStringLiteral("other"));
    ASSERT_EQ(store.save(), QString());
    EXPECT_EQ(modeOf(file()), 0600u);
}

TEST_F(JsonStoreTest, DamagedFileIsSetAsideWithItsBytesAndTheStoreStartsEmpty) {
    const QByteArray damaged[] = {
        QByteArray("{\"access_token\": \"abc\""),     // cut short
        QByteArray("[1, 2, 3]"),                      // JSON, but not an object
        QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10),  // not text at all
    };
    for (const QByteArray& bytes : damaged) {
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        writeFile(file(), bytes);

        JsonStore store(file());
        QString setAside;
        ASSERT_EQ(store.reload(&setAside), QString());
        EXPECT_EQ(store.length(), 0);
        ASSERT_FALSE(setAside.isEmpty());
        EXPECT_TRUE(
            QFileInfo(setAside).fileName().startsWith(QStringLiteral("settings.bin.corrupt-")))
            << setAside.toStdString();
        EXPECT_EQ(readFile(setAside), bytes);
        EXPECT_FALSE(QFileInfo::exists(file()));

        // The next save writes a fresh file and leaves the kept one alone.
        store.set(QStringLiteral("k"), 1);
        ASSERT_EQ(store.save(), QString());
        EXPECT_EQ(readFile(setAside), bytes);
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2);
    }
}

TEST_F(JsonStoreTest, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QString first, second;
    writeFile(file(), "not json 1");
    JsonStore store(file());
    ASSERT_EQ(store.reload(&first), QString());
    writeFile(file(), "not json 2");
    ASSERT_EQ(store.reload(&second), QString());
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(first), QByteArray("not json 1"));
    EXPECT_EQ(readFile(second), QByteArray("not json 2"));
}

TEST_F(JsonStoreTest, SaveReplacesTheFileInsteadOfRewritingIt) {
    JsonStore store(file());
    store.set(QStringLiteral("k"), 1);
    ASSERT_EQ(store.save(), QString());
    const ino_t before = inodeOf(file());
    store.set(QStringLiteral("k"), 2);
    ASSERT_EQ(store.save(), QString());
    EXPECT_NE(inodeOf(file()), before);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("settings.bin")});
}

TEST_F(JsonStoreTest, WriteFailingHalfwayLeavesTheOldFileIntactAndTheValuesInMemory) {
    JsonStore store(file());
    store.set(QStringLiteral("access_token"), QStringLiteral("old"));
    ASSERT_EQ(store.save(), QString());
    const QByteArray oldBytes = readFile(file());

    // The new content is far larger than the file size limit: the write stops part-way.
    store.set(QStringLiteral("padding"), QString(64 * 1024, QLatin1Char('x')));
    store.set(QStringLiteral("access_token"), QStringLiteral("new"));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = store.save();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(file()), oldBytes);
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.get(QStringLiteral("access_token")), QJsonValue(QStringLiteral("new")));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("settings.bin")});

    // Once writing works again, the kept values reach the file.
    ASSERT_EQ(store.save(), QString());
    JsonStore again(file());
    ASSERT_EQ(again.reload(), QString());
    EXPECT_EQ(again.get(QStringLiteral("access_token")), QJsonValue(QStringLiteral("new")));
}

TEST_F(JsonStoreTest, UnusableFolderFailsTheSaveWithoutLosingValues) {
    // The folder's place is taken by a file: it can be neither created nor written into.
    writeFile(folder(), "a file, not a folder");
    JsonStore store(file());
    store.set(QStringLiteral("access_token"), QStringLiteral("kept"));
    EXPECT_FALSE(store.save().isEmpty());
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.get(QStringLiteral("access_token")), QJsonValue(QStringLiteral("kept")));
}

TEST_F(JsonStoreTest, UnreadableFileIsReportedAndNeitherSetAsideNorReplaced) {
    // A folder in the file's place cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(file()));
    JsonStore store(file());
    EXPECT_FALSE(store.reload().isEmpty());
    EXPECT_TRUE(QFileInfo(file()).isDir());
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(JsonStoreTest, ASymbolicLinkIsNeitherReadNorWrittenThrough) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Another file of the user's, which a link named like the store points to.
    const QString elsewhere = tmp.filePath(QStringLiteral("precious.json"));
    writeFile(elsewhere, R"({"access_token":"from-elsewhere","keep":"me"})");
    const QString targets[] = {elsewhere, tmp.filePath(QStringLiteral("missing.json"))};
    for (const QString& target : targets) {
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QFile::link(target, file()));

        JsonStore store(file());
        QString setAside;
        ASSERT_EQ(store.reload(&setAside), QString()) << target.toStdString();
        EXPECT_EQ(store.length(), 0);  // nothing was read through the link
        ASSERT_FALSE(setAside.isEmpty());
        EXPECT_EQ(QFileInfo(setAside).symLinkTarget(), QFileInfo(target).absoluteFilePath());

        store.set(QStringLiteral("access_token"), QStringLiteral("mine"));
        ASSERT_EQ(store.save(), QString());
        EXPECT_FALSE(QFileInfo(file()).isSymLink());
        EXPECT_EQ(JsonStore(file()).reload(), QString());
    }
    EXPECT_EQ(readFile(elsewhere), R"({"access_token":"from-elsewhere","keep":"me"})");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("missing.json"))));

    // A link that appears after the store was read is not written through either.
    JsonStore store(file());
    ASSERT_EQ(store.reload(), QString());
    ASSERT_TRUE(QFile::remove(file()));
    ASSERT_TRUE(QFile::link(elsewhere, file()));
    store.set(QStringLiteral("access_token"), QStringLiteral("again"));
    EXPECT_FALSE(store.save().isEmpty());
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(readFile(elsewhere), R"({"access_token":"from-elsewhere","keep":"me"})");
}

TEST_F(JsonStoreTest, APipeOrAnOversizedFileIsSetAsideUnread) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // A pipe would block the read forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    JsonStore store(file(), 1024);
    QString setAside;
    ASSERT_EQ(store.reload(&setAside), QString());
    EXPECT_FALSE(setAside.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file()));

    // Larger than the limit, even when it is valid JSON.
    const QByteArray big = "{\"access_token\":\"" + QByteArray(2000, 'x') + "\"}";
    writeFile(file(), big);
    setAside.clear();
    ASSERT_EQ(store.reload(&setAside), QString());
    EXPECT_EQ(store.length(), 0);
    EXPECT_EQ(readFile(setAside), big);
    // At the limit it is read.
    const QByteArray fits = "{\"access_token\":\"" + QByteArray(1024 - 19, 'x') + "\"}";
    ASSERT_EQ(fits.size(), 1024);
    writeFile(file(), fits);
    ASSERT_EQ(store.reload(), QString());
    EXPECT_EQ(store.length(), 1);

    // What would not read back is not written.
    store.set(QStringLiteral("more"), QString(2000, QLatin1Char('y')));
    EXPECT_FALSE(store.save().isEmpty());
    EXPECT_EQ(readFile(file()), fits);
}

}  // namespace
}  // namespace vexal::plugins
