// The one-copy lock of a data folder: held until released, whoever asks; released by the
// system when the holder ends, however it ends.
#include "platform/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace vexal {
namespace {

TEST(InstanceLock, HeldUntilReleasedAndFreedWhenTheHolderDies) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(".instance.lock");
    std::unique_ptr<InstanceLock> first, second;
    QString error;
    ASSERT_EQ(InstanceLock::acquire(path, first, error), InstanceLock::Outcome::Acquired)
        << error.toStdString();
    EXPECT_EQ(InstanceLock::acquire(path, second, error), InstanceLock::Outcome::HeldElsewhere);
    EXPECT_FALSE(second);
    first.reset();
    ASSERT_EQ(InstanceLock::acquire(path, second, error), InstanceLock::Outcome::Acquired);
    second.reset();

    // A holder killed outright leaves no lock behind.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::unique_ptr<InstanceLock> held;
        QString childError;
        const bool ok =
            InstanceLock::acquire(path, held, childError) == InstanceLock::Outcome::Acquired;
        (void)!::write(ready[1], ok ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    EXPECT_EQ(InstanceLock::acquire(path, first, error), InstanceLock::Outcome::HeldElsewhere);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(InstanceLock::acquire(path, first, error), InstanceLock::Outcome::Acquired);
}

TEST(InstanceLock, ASymbolicLinkInItsPlaceIsNotFollowed) {
    QTemporaryDir tmp;
    const QString elsewhere = tmp.filePath("elsewhere");
    const QString path = tmp.filePath(".instance.lock");
    ASSERT_TRUE(QFile::link(elsewhere, path));
    std::unique_ptr<InstanceLock> lock;
    QString error;
    EXPECT_EQ(InstanceLock::acquire(path, lock, error), InstanceLock::Outcome::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(elsewhere));
}

TEST(InstanceLock, EachDataFolderHasItsOwnChannel) {
    const QString a = instanceChannelName("/tmp/vexal-user-a/data/bet.norvik.vexal");
    const QString b = instanceChannelName("/tmp/vexal-user-b/data/bet.norvik.vexal");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, instanceChannelName("/tmp/vexal-user-a/data/bet.norvik.vexal"));
    // A folder too deep for a socket address still gets a usable, distinct name.
    const QString deep = "/tmp/" + QString(200, 'd') + "/bet.norvik.vexal";
    const QString deeper = "/tmp/" + QString(201, 'd') + "/bet.norvik.vexal";
    EXPECT_LT(QFile::encodeName(instanceChannelName(deep)).size(), 104);
    EXPECT_NE(instanceChannelName(deep), instanceChannelName(deeper));
}

}  // namespace
}  // namespace vexal
