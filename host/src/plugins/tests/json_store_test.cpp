// The store core against real files: corruption, permissions, atomic replacement, failures.
#include "plugins/json_store.h"

#include "plugins/private_files.h"

#include "test_support/plugin_calls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <functional>
#include <random>

namespace vexal::plugins {
namespace {

using testing::readFile;

// Replaces what the file held, and closes it on return so that the bytes are on disk for the next
// step. The folder must exist. A failed ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Tells a replaced file from a rewritten one: writing in place keeps the inode, while renaming a
// new file over the old one brings another.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_ino;
}

// The mask removes the file type bits, so the result compares directly with values such as 0600.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

class JsonStoreTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // The fixture does not create this folder. Tests that begin with a save leave that to the
    // store; tests that put something in the file's place call mkpath first.
    QString folder() const { return tmp.filePath(QStringLiteral("bet.norvik.vexal")); }
    QString file() const { return folder() + QStringLiteral("/settings.bin"); }
};

TEST_F(JsonStoreTest, SavedFileReadsBackAsTheSameObject) {
    JsonStore store(file());
    // A missing file is no error: it is the normal state on a first start.
    ASSERT_EQ(store.reload(), QString());  // no file yet: empty
    store.set(QStringLiteral("access_token"), QStringLiteral("t0k3n"));
    store.set(QStringLiteral("nested"), QJsonObject{{"a", QJsonArray{1, true, QJsonValue::Null}}});
    ASSERT_EQ(store.save(), QString());
    EXPECT_FALSE(store.hasUnsavedChanges());

    // Reads the file without the store, so that a mistake made alike in writing and reading would
    // still show.
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(file()));
    EXPECT_EQ(doc.object(),
              (QJsonObject{{"access_token", "t0k3n"},
                           {"nested", QJsonObject{{"a", QJsonArray{1, true, QJsonValue::Null}}}}}));
    // A second store has nothing in memory, so what it returns must come from the file.
    JsonStore again(file());
    ASSERT_EQ(again.reload(), QString());
    EXPECT_EQ(again.get(QStringLiteral("access_token")), QJsonValue(QStringLiteral("t0k3n")));
}

TEST_F(JsonStoreTest, FileIsOwnerOnlyAndFolderIsPrivate) {
    JsonStore store(file());
    store.set(QStringLiteral("access_token"), QStringLiteral("secret"));
    ASSERT_EQ(store.save(), QString());
    EXPECT_EQ(modeOf(file()), 0600u);
    // The folder did not exist, so save() made it, and with access for the owner only.
    EXPECT_EQ(modeOf(folder()), 0700u);

    // A file that was readable by others before is tightened by the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0644), 0);
    // The value has to change: a save that changes nothing writes nothing, and the file would keep
    // its 0644.
    store.set(QStringLiteral("access_token"), QStringLiteral("other"));
    ASSERT_EQ(store.save(), QString());
    EXPECT_EQ(modeOf(file()), 0600u);
}

TEST_F(JsonStoreTest, DamagedFileIsSetAsideWithItsBytesAndTheStoreStartsEmpty) {
    // The last entry gives its length of 10 explicitly. It contains a zero byte, at which a plain
    // literal would be cut off.
    const QByteArray damaged[] = {
        QByteArray("{\"access_token\": \"abc\""),     // cut short
        QByteArray("[1, 2, 3]"),                      // JSON, but not an object
        QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10),  // not text at all
    };
    for (const QByteArray& bytes : damaged) {
        // Each round starts with an empty folder, or the file count at its end would include files
        // from earlier rounds.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        writeFile(file(), bytes);

        JsonStore store(file());
        QString setAside;
        // A damaged file is not a failed reload. The empty result says that the store is usable,
        // and setAside tells where the old bytes went.
        ASSERT_EQ(store.reload(&setAside), QString());
        EXPECT_EQ(store.length(), 0);
        ASSERT_FALSE(setAside.isEmpty());
        EXPECT_TRUE(
            QFileInfo(setAside).fileName().startsWith(QStringLiteral("settings.bin.corrupt-")))
            << setAside.toStdString();
        EXPECT_EQ(readFile(setAside), bytes);
        // The damaged file was moved, not copied: its old name is free for the next save.
        EXPECT_FALSE(QFileInfo::exists(file()));

        // The next save writes a fresh file and leaves the kept one alone.
        store.set(QStringLiteral("k"), 1);
        ASSERT_EQ(store.save(), QString());
        EXPECT_EQ(readFile(setAside), bytes);
        // Two files: the fresh one and the one set aside, with no temporary file between them.
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2);
    }
}

TEST_F(JsonStoreTest, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QString first, second;
    writeFile(file(), "not json 1");
    JsonStore store(file());
    ASSERT_EQ(store.reload(&first), QString());
    // Written straight after the first, so both are usually set aside within one second. A name
    // made of the time alone would then be the same twice, and the second file would overwrite the
    // first.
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
    // The new file is complete beside the old one before it takes its name. Both exist at that
    // moment, so their inodes cannot be equal.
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
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead, and that is the case wanted here.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft one again without special rights. At 4096 bytes the limit falls well inside the 65536
    // bytes of padding.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, test output to a file included. So only the save runs
    // under it, and the result is checked after the limit is restored.
    const QString error = store.save();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(file()), oldBytes);
    // The change must still count as unsaved, or the retry at the end would find nothing to do and
    // write nothing.
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.get(QStringLiteral("access_token")), QJsonValue(QStringLiteral("new")));
    // The part that was written went to a temporary file, and the failed save has removed it.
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
    // The folder cannot be made while a file has its name. The failure comes back as text, and the
    // value stays in memory for a later try.
    EXPECT_FALSE(store.save().isEmpty());
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.get(QStringLiteral("access_token")), QJsonValue(QStringLiteral("kept")));
}

TEST_F(JsonStoreTest, UnreadableFileIsReportedAndNeitherSetAsideNorReplaced) {
    // A folder in the file's place cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(file()));
    JsonStore store(file());
    // Differs from a damaged file: nothing could be read, so nothing is known about the content,
    // and reload reports an error instead of starting empty.
    EXPECT_FALSE(store.reload().isEmpty());
    EXPECT_TRUE(QFileInfo(file()).isDir());
    // One entry means that the folder was neither renamed to a "corrupt" name nor joined by a new
    // file.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(JsonStoreTest, ASymbolicLinkIsNeitherReadNorWrittenThrough) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Another file of the user's, which a link named like the store points to.
    const QString elsewhere = tmp.filePath(QStringLiteral("precious.json"));
    writeFile(elsewhere, R"({"access_token":"from-elsewhere","keep":"me"})");
    // The second target does not exist. Writing through such a link would create a file there,
    // which is checked after the loop.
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
        // The link itself was renamed and still points to its target; the target was not moved.
        EXPECT_EQ(QFileInfo(setAside).symLinkTarget(), QFileInfo(target).absoluteFilePath());

        // Reload has moved the link away, so this save finds the name free and makes a regular
        // file there.
        store.set(QStringLiteral("access_token"), QStringLiteral("mine"));
        ASSERT_EQ(store.save(), QString());
        EXPECT_FALSE(QFileInfo(file()).isSymLink());
        EXPECT_EQ(JsonStore(file()).reload(), QString());
    }
    EXPECT_EQ(readFile(elsewhere), R"({"access_token":"from-elsewhere","keep":"me"})");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("missing.json"))));

    // A link that appears after the store was read is not written through either.
    JsonStore store(file());
    // The last round of the loop left a regular file here, so this store begins with a good one.
    ASSERT_EQ(store.reload(), QString());
    ASSERT_TRUE(QFile::remove(file()));
    ASSERT_TRUE(QFile::link(elsewhere, file()));
    store.set(QStringLiteral("access_token"), QStringLiteral("again"));
    // Here no reload came between to set the link aside. Save notices it by itself, reports an
    // error and keeps the change for later.
    EXPECT_FALSE(store.save().isEmpty());
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(readFile(elsewhere), R"({"access_token":"from-elsewhere","keep":"me"})");
}

TEST_F(JsonStoreTest, APipeOrAnOversizedFileIsSetAsideUnread) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // A pipe would block the read forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    // The second argument is the largest size in bytes that the store reads or lets itself grow
    // to.
    JsonStore store(file(), 1024);
    QString setAside;
    ASSERT_EQ(store.reload(&setAside), QString());
    EXPECT_FALSE(setAside.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file()));

    // Larger than the limit, even when it is valid JSON.
    const QByteArray big = "{\"access_token\":\"" + QByteArray(2000, 'x') + "\"}";
    // The text around the x's takes 19 bytes, so this file has 2019, well over 1024.
    writeFile(file(), big);
    // Cleared so that the name from the pipe cannot pass for the result of this reload.
    setAside.clear();
    ASSERT_EQ(store.reload(&setAside), QString());
    EXPECT_EQ(store.length(), 0);
    EXPECT_EQ(readFile(setAside), big);
    // At the limit it is read.
    const QByteArray fits = "{\"access_token\":\"" + QByteArray(1024 - 19, 'x') + "\"}";
    // Guards the sum: 1005 x's and the 19 bytes around them give exactly the limit. If the text
    // were edited, the test would otherwise miss the edge.
    ASSERT_EQ(fits.size(), 1024);
    writeFile(file(), fits);
    ASSERT_EQ(store.reload(), QString());
    EXPECT_EQ(store.length(), 1);

    // What would not read back is not even kept: the set is refused and changes nothing.
    QJsonObject wouldBe = parseStore(fits).value();
    // Builds the object the store would have had, because the error names its full serialized size
    // and not just the size of the new value.
    wouldBe.insert(QStringLiteral("more"), QString(2000, QLatin1Char('y')));
    EXPECT_EQ(store.set(QStringLiteral("more"), QString(2000, QLatin1Char('y'))),
              QStringLiteral("cannot set \"more\": the store would take %1 bytes, more than 1024")
                  .arg(serializeStore(wouldBe).size()));
    EXPECT_FALSE(store.has(QStringLiteral("more")));
    EXPECT_FALSE(store.hasUnsavedChanges());
    EXPECT_EQ(store.save(), QString());
    // The refused set left nothing to save, so the file still has its old layout, byte for byte.
    EXPECT_EQ(readFile(file()), fits);
}

// Each thing a hostile process may put in the store file's place, between two calls of a store
// that has read a good file: the next read answers at once, reads nothing through it, and the
// next save writes a regular file of the store's own without touching what a link points to.
TEST_F(JsonStoreTest, HostileFilesInTheStoresPlaceAreNeitherFollowedNorRead) {
    constexpr qint64 kLimit = 4096;
    const QByteArray precious = R"({"access_token":"from-elsewhere","keep":"me"})";
    // SetAside: the entry is moved away, reload succeeds and the store is empty. Refused: reload
    // returns an error and the store keeps its values.
    enum class Outcome { SetAside, Refused };
    struct Case {
        const char* what;
        // Called after the good file has been removed, so it finds the name free.
        std::function<void(const QString& file)> put;
        Outcome outcome;
    };
    const QString elsewhere = tmp.filePath(QStringLiteral("precious.json"));
    // Links, the pipe, oversized and damaged files are set aside; only the folder is refused.
    // /dev/zero has no end, so reading through that link would not finish. The oversized file has
    // 4096 x's and 8 bytes around them, 4104 in all, and is otherwise valid JSON.
    const Case cases[] = {
        {"a link to another file of the user's",
         [&](const QString& f) { ASSERT_TRUE(QFile::link(elsewhere, f)); }, Outcome::SetAside},
        {"a link to /dev/zero",
         [](const QString& f) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), f)); },
         Outcome::SetAside},
        {"a named pipe nobody writes to",
         [](const QString& f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0600), 0); },
         Outcome::SetAside},
        {"a folder", [](const QString& f) { ASSERT_TRUE(QDir().mkpath(f)); }, Outcome::Refused},
        {"a file over the limit",
         [&](const QString& f) { writeFile(f, "{\"k\":\"" + QByteArray(kLimit, 'x') + "\"}"); },
         Outcome::SetAside},
        {"a file cut short", [](const QString& f) { writeFile(f, "{\"access_token\": \"ab"); },
         Outcome::SetAside},
        {"JSON that is not an object", [](const QString& f) { writeFile(f, "[\"k\", 1]"); },
         Outcome::SetAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        // Written anew in each round, so that damage done in one case is not blamed on the next.
        writeFile(elsewhere, precious);
        writeFile(file(), R"({"k": "good"})");
        JsonStore store(file(), kLimit);
        ASSERT_EQ(store.reload(), QString());
        // Makes sure there is a value in memory, so that the checks after the swap can tell a kept
        // store from an emptied one.
        ASSERT_EQ(store.get(QStringLiteral("k")), QJsonValue(QStringLiteral("good")));

        // Replaced between two calls.
        ASSERT_TRUE(QFile::remove(file()));
        c.put(file());
        QString setAside;
        QElapsedTimer took;
        took.start();
        const QString error = store.reload(&setAside);
        // The pipe and /dev/zero are the cases in mind: an answer must not wait for a writer or
        // for the end of the data.
        EXPECT_LT(took.elapsed(), 2000);
        if (c.outcome == Outcome::Refused) {
            EXPECT_FALSE(error.isEmpty());
            // Nothing was read: the store keeps what it had.
            EXPECT_EQ(store.get(QStringLiteral("k")), QJsonValue(QStringLiteral("good")));
            // The folder is still in the file's place, so the part about saving does not apply.
            continue;
        }
        ASSERT_EQ(error, QString());
        // The value read before is gone from memory as well: after setting aside, the store starts
        // empty and does not go on with the old content.
        EXPECT_EQ(store.length(), 0);
        EXPECT_FALSE(setAside.isEmpty());
        EXPECT_FALSE(pathEntryExists(file()));

        ASSERT_EQ(store.set(QStringLiteral("access_token"), QStringLiteral("mine")), QString());
        ASSERT_EQ(store.save(), QString());
        EXPECT_EQ(pathEntryKind(file()), PathEntryKind::RegularFile);
        EXPECT_EQ(parseStore(readFile(file())), (QJsonObject{{"access_token", "mine"}}));
        // Neither the reload nor the save touched the file that a link may point to.
        EXPECT_EQ(readFile(elsewhere), precious);
    }
}

TEST_F(JsonStoreTest, ASaveThatChangesNothingWritesNothing) {
    JsonStore store(file());
    ASSERT_EQ(store.reload(), QString());
    // Nothing loaded, nothing changed: not even an empty file is made.
    ASSERT_EQ(store.save(), QString());
    EXPECT_FALSE(QFileInfo::exists(file()));

    ASSERT_EQ(store.set(QStringLiteral("k"), 1), QString());
    ASSERT_EQ(store.save(), QString());
    // Stands for the file as first written. Each later save that wrote something would bring
    // another inode.
    const ino_t written = inodeOf(file());
    struct Step {
        const char* what;
        std::function<void(JsonStore&)> change;
    };
    // All steps run on one store, and each ends with k at 1 as on disk. "Changed and changed back"
    // shows that the content is compared with what was saved; a flag raised by each set would stay
    // up there.
    const Step steps[] = {
        {"no change at all", [](JsonStore&) {}},
        {"the same value again", [](JsonStore& s) { (void)s.set(QStringLiteral("k"), 1); }},
        {"changed and changed back",
         [](JsonStore& s) {
             (void)s.set(QStringLiteral("k"), 2);
             (void)s.set(QStringLiteral("k"), 1);
         }},
        {"a key added and removed",
         [](JsonStore& s) {
             (void)s.set(QStringLiteral("other"), true);
             s.remove(QStringLiteral("other"));
         }},
        {"an absent key removed", [](JsonStore& s) { s.remove(QStringLiteral("absent")); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(store);
        EXPECT_FALSE(store.hasUnsavedChanges());
        ASSERT_EQ(store.save(), QString());
        EXPECT_EQ(inodeOf(file()), written);  // the file was not replaced
    }

    // A store read from a file compares with what it read, however the file was laid out.
    writeFile(file(), R"({"k":1,"list":[1,2]})");
    // The layout on one line was not written by the store. It must not count as a change, or
    // merely opening and saving would rewrite the file.
    ASSERT_EQ(store.reload(), QString());
    const ino_t foreign = inodeOf(file());
    ASSERT_EQ(store.save(), QString());
    EXPECT_EQ(inodeOf(file()), foreign);
    EXPECT_EQ(readFile(file()), QByteArray(R"({"k":1,"list":[1,2]})"));
}

TEST_F(JsonStoreTest, TheSizeKeptAlongIsTheSerializedSizeWhateverTheChanges) {
    // Seeded: a failure names its seed and replays exactly.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // A failing step can be found again through its seed, which SCOPED_TRACE prints. Values
        // are taken straight from the generator with a remainder, because the standard
        // distributions may differ between libraries.
        std::mt19937 rng(seed);
        // Nothing is saved in this test, so each seed starts with an empty store.
        JsonStore store(file());
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        // With only 12 keys, many of the 300 steps replace or remove a key that exists. The quote,
        // the backslash and the "é" take more bytes in the file than characters in the key, which
        // a size counted in characters would get wrong.
        const auto key = [&] { return QStringLiteral("key-%1\"\\é").arg(pick(12)); };
        const auto value = [&]() -> QJsonValue {
            switch (pick(6)) {
            case 0:
                return QJsonValue::Null;
            case 1:
                return pick(2) == 1;
            case 2:
                // Most of these have a long row of decimals, so the size depends on how numbers
                // are written out.
                return double(pick(100000)) / 7;
            case 3:
                // The length runs from 0 to 39, so empty strings occur too.
                return QString(pick(40), QChar(u'a' + pick(26)));
            case 4:
                return QJsonArray{pick(9), QStringLiteral("x\n"), QJsonObject{{"n", 1}}};
            default:
                return QJsonObject{{"a", QJsonObject{{"b", QJsonArray{}}}}, {"c", "d"}};
            }
        };
        for (int step = 0; step < 300; ++step) {
            // 0 to 5 sets a value, 6 to 8 removes one, 9 clears the store: sets prevail, so the
            // store fills up between the clears.
            const int act = pick(10);
            if (act < 6)
                ASSERT_EQ(store.set(key(), value()), QString());
            else if (act < 9)
                store.remove(key());
            else
                store.clear();
            // Rebuilt from the keys in each step and serialized afresh, so the expected size does
            // not depend on the store's own running count.
            QJsonObject all;
            for (const QString& k : store.keys()) all.insert(k, *store.get(k));
            // Checked after each change, so a wrong count shows at the step that caused it, before
            // a later clear could hide it.
            ASSERT_EQ(store.serializedSize(), serializeStore(all).size()) << "step " << step;
        }
    }
}

TEST_F(JsonStoreTest, ASetPastTheLimitIsRefusedAndLeavesTheValueAsItWas) {
    constexpr qint64 kLimit = 200;
    JsonStore store(file(), kLimit);
    ASSERT_EQ(store.set(QStringLiteral("k"), QStringLiteral("old")), QString());
    ASSERT_EQ(store.save(), QString());
    const QByteArray onDisk = readFile(file());

    // Replacing a value, adding a key: both refused past the limit.
    const QString big(kLimit, QLatin1Char('x'));
    EXPECT_TRUE(store.set(QStringLiteral("k"), big).startsWith(QStringLiteral("cannot set \"k\"")));
    EXPECT_TRUE(store.set(QStringLiteral("new"), big).startsWith(QStringLiteral("cannot set")));
    EXPECT_EQ(store.get(QStringLiteral("k")), QJsonValue(QStringLiteral("old")));
    EXPECT_FALSE(store.has(QStringLiteral("new")));
    EXPECT_FALSE(store.hasUnsavedChanges());
    // The running size equals the bytes on disk, and a refused set must not have moved it.
    EXPECT_EQ(store.serializedSize(), onDisk.size());

    // Exactly at the limit is allowed; one byte more is not.
    const qint64 room = kLimit - store.serializedSize();
    // Replacing "old" frees 3 bytes, so the new text may be 3 longer than the room left. If the
    // store took 19 bytes, room would be 181 and the text 184: 19 - 3 + 184 = 200.
    const QString fits(room + 3, QLatin1Char('y'));  // the value replaces "old"
    ASSERT_EQ(store.set(QStringLiteral("k"), fits), QString());
    EXPECT_EQ(store.serializedSize(), kLimit);
    // The limit itself is still allowed, and the first byte beyond it is refused.
    EXPECT_FALSE(store.set(QStringLiteral("k"), fits + QLatin1Char('y')).isEmpty());
    ASSERT_EQ(store.save(), QString());
    EXPECT_EQ(readFile(file()).size(), kLimit);
    // Making room always works.
    EXPECT_TRUE(store.remove(QStringLiteral("k")));
    // A store without keys does not take 0 bytes: the empty object is still written out.
    EXPECT_EQ(store.serializedSize(), 4);
}

}  // namespace
}  // namespace vexal::plugins
