// One copy per data folder: a second claim of the same folder reaches the first, which comes
// forward; another folder is another copy.
#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vexal::shell {
namespace {

// Runs the claim of a second copy on a thread of its own while this thread's event loop lets
// the first copy answer.
SingleInstance::Claim claimElsewhere(const QString& folder, int timeoutMs = 5000) {
    std::optional<SingleInstance::Claim> result;
    std::atomic<bool> done{false};
    std::thread second([&] {
        result = SingleInstance::claim(
            folder, [] {}, timeoutMs);
        done = true;
    });
    QDeadlineTimer deadline(timeoutMs + 5000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.join();
    return std::move(*result);
}

TEST(SingleInstance, ASecondCopyBringsTheFirstForwardAndEnds) {
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("data/bet.norvik.vexal");
    int forwarded = 0;
    auto first = SingleInstance::claim(folder, [&] { ++forwarded; });
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(first));

    for (int i = 1; i <= 2; ++i) {
        auto second = claimElsewhere(folder);
        ASSERT_TRUE(std::holds_alternative<SingleInstance::OtherCopy>(second));
        EXPECT_TRUE(std::get<SingleInstance::OtherCopy>(second).answered);
        EXPECT_EQ(forwarded, i);
    }

    // Another data folder (another profile, a parallel test) is a copy of its own.
    QTemporaryDir other;
    auto separate = SingleInstance::claim(other.filePath("bet.norvik.vexal"), [] {});
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(separate));

    // Once the first copy is gone the folder can be claimed again.
    first = QString();
    auto again = SingleInstance::claim(folder, [] {});
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(again));
}

TEST(SingleInstance, CallersThatSayAnythingElseChangeNothing) {
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("bet.norvik.vexal");
    int forwarded = 0;
    auto first = SingleInstance::claim(folder, [&] { ++forwarded; });
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(first));
    std::atomic<bool> done{false};
    std::thread caller([&] {
        for (const QByteArray& junk : {QByteArray("FORWARD\n"), QByteArray(70000, 'x'),
                                       QByteArray("forward"), QByteArray()}) {
            QLocalSocket socket;
            socket.connectToServer(QDir(folder).filePath(".instance.sock"));
            if (!socket.waitForConnected(2000)) continue;
            socket.write(junk);
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(300);
        }
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    caller.join();
    EXPECT_EQ(forwarded, 0);
    // The first copy still answers a proper request.
    auto second = claimElsewhere(folder);
    ASSERT_TRUE(std::holds_alternative<SingleInstance::OtherCopy>(second));
    EXPECT_TRUE(std::get<SingleInstance::OtherCopy>(second).answered);
    EXPECT_EQ(forwarded, 1);
}

}  // namespace
}  // namespace vexal::shell

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
