// The application's face of the one-copy lock: Qt paths in, Qt messages out, and the name of
// the channel a second copy reaches the first through.
#include "platform/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vexal {
namespace {

TEST(QtInstanceLock, TakesTheFileQtNamesAndSaysWhyNot) {
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("señal")));
    const QString path = tmp.filePath(QStringLiteral("señal/.instance.lock"));
    std::unique_ptr<InstanceLock> first, second;
    QString error;
    ASSERT_EQ(InstanceLock::acquire(path, first, error), InstanceLock::Outcome::Acquired)
        << error.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(InstanceLock::acquire(path, second, error), InstanceLock::Outcome::HeldElsewhere);
    EXPECT_FALSE(second);

    const QString missing = tmp.filePath(QStringLiteral("señal/falta/.instance.lock"));
    EXPECT_EQ(InstanceLock::acquire(missing, second, error), InstanceLock::Outcome::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("señal/falta"))) << error.toStdString();
}

TEST(QtInstanceLock, EachDataFolderHasItsOwnChannel) {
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
