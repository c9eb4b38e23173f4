// The one-copy lock of a data folder: held until released, whoever asks, in this process or
// another; released by the system when the holder ends, however it ends; never passed on to the
// processes the holder starts.
#include "platform/instance_lock_core.h"

#include "child_process.h"
#include "platform/process.h"
#include "scratch_folder.h"
#include "system_calls.h"
#include "utf8_path.h"

#include <gtest/gtest.h>

#include <functional>

namespace vexal::core {
namespace {

using test::ChildProcess;
using Outcome = InstanceLock::Outcome;

// Upper bound for a child to end; wait() returns as soon as it has, so a passing test does not
// take this long.
constexpr int kWaitMs = 10000;

TEST(InstanceLock, HeldUntilReleasedWithinOneProcess) {
    test::ScratchFolder tmp;
    const auto path = tmp.path() / ".instance.lock";
    std::unique_ptr<InstanceLock> first, second;
    std::string error;
    ASSERT_EQ(InstanceLock::acquire(path, first, error), Outcome::Acquired) << error;
    // The same process asks twice. A lock owned per process, such as a POSIX fcntl record lock,
    // would be granted again here.
    EXPECT_EQ(InstanceLock::acquire(path, second, error), Outcome::HeldElsewhere);
    EXPECT_FALSE(second);
    first.reset();
    EXPECT_EQ(InstanceLock::acquire(path, second, error), Outcome::Acquired) << error;
#if !defined(_WIN32)
    // Masks out the owner's bits: mode 0600 leaves nothing, while 0644 would leave 0044 and fail.
    const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    EXPECT_EQ(std::filesystem::status(path).permissions() & others, std::filesystem::perms::none);
#endif
}

// Tries the lock in both directions: first a child holds it and this process is refused, then this
// process holds it and a second child is refused.
TEST(InstanceLock, HeldAcrossProcessesAndFreedWhenTheHolderIsKilled) {
    test::ScratchFolder tmp;
    const auto path = tmp.path() / ".instance.lock";
    std::string line;
    auto holder = ChildProcess::start({"hold-lock", test::utf8(path)}, line);
    ASSERT_TRUE(holder);
    // The child speaks after its acquire has returned, so the lock is already held here and no
    // sleep is needed.
    ASSERT_EQ(line, "acquired");
    std::unique_ptr<InstanceLock> mine;
    std::string error;
    EXPECT_EQ(InstanceLock::acquire(path, mine, error), Outcome::HeldElsewhere);

    // Killed outright, the holder leaves no lock behind.
    ASSERT_TRUE(killProcess(holder->pid()));
    // The wait must come before the next acquire: a kill request can return before the process is
    // gone, and its lock is freed when it ends.
    ASSERT_EQ(holder->wait(kWaitMs), ChildProcess::kKilledStatus);
    ASSERT_EQ(InstanceLock::acquire(path, mine, error), Outcome::Acquired) << error;

    // Held here, another process is told so.
    auto late = ChildProcess::start({"hold-lock", test::utf8(path)}, line);
    ASSERT_TRUE(late);
    // `mine` is still in scope and holds the lock. A refused child returns 0 at once instead of
    // idling, so the wait below is short.
    EXPECT_EQ(line, "held-elsewhere");
    EXPECT_EQ(late->wait(kWaitMs), 0);
}

// The idle child never asks for the lock, so if the second acquire is refused, the child must have
// inherited the holder's open handle.
TEST(InstanceLock, ProcessesStartedByTheHolderDoNotKeepIt) {
    test::ScratchFolder tmp;
    const auto path = tmp.path() / ".instance.lock";
    std::unique_ptr<InstanceLock> lock;
    std::string error;
    ASSERT_EQ(InstanceLock::acquire(path, lock, error), Outcome::Acquired) << error;
    std::string line;
    auto started = ChildProcess::start({"idle"}, line);
    ASSERT_TRUE(started);
    // The line comes from the child's own main, so on POSIX its exec, which closes the
    // close-on-exec descriptors, is already behind it.
    ASSERT_EQ(line, "ready");
    // `started` is still alive at this point and is ended by its destructor after the acquire
    // below, which is what makes that acquire a real check.
    lock.reset();
    EXPECT_EQ(InstanceLock::acquire(path, lock, error), Outcome::Acquired)
        << "the process started while it was held keeps it";
}

// One way to make locking impossible: `make` prepares the given folder and returns the path to
// try, and `what` labels the case in a failure.
struct Unlockable {
    const char* what;
    std::function<std::filesystem::path(const std::filesystem::path& folder)> make;
};

// An unusable path must give Failed, not HeldElsewhere, which would wrongly tell the caller that
// another copy is running.
TEST(InstanceLock, FailsWithTheReasonWhereNoLockFileCanBe) {
    const Unlockable cases[] = {
        {"in a folder that does not exist",
         [](const std::filesystem::path& folder) { return folder / "missing" / ".instance.lock"; }},
        {"a folder in its place",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directory(folder / ".instance.lock");
             return folder / ".instance.lock";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so what one case creates cannot affect the next.
        test::ScratchFolder tmp;
        const auto path = c.make(tmp.path());
        std::unique_ptr<InstanceLock> lock;
        std::string error;
        EXPECT_EQ(InstanceLock::acquire(path, lock, error), Outcome::Failed);
        EXPECT_FALSE(lock);
        // The message has to name the lock file; both paths end in this name.
        EXPECT_NE(error.find(".instance.lock"), std::string::npos) << error;
    }
}

// The link points at a file that does not exist, so an open that followed it and created its
// target would leave `elsewhere` behind.
TEST(InstanceLock, ASymbolicLinkInItsPlaceIsNotFollowed) {
    test::ScratchFolder tmp;
    const auto elsewhere = tmp.path() / "elsewhere";
    const auto path = tmp.path() / ".instance.lock";
    // Some systems refuse to make links, for instance to a Windows account without the right to;
    // the test is then skipped, not failed.
    if (const std::error_code linkError = test::makeSymbolicLink(elsewhere, path))
        GTEST_SKIP() << "no symbolic links here: " << linkError.message();
    std::unique_ptr<InstanceLock> lock;
    std::string error;
    const Outcome outcome = InstanceLock::acquire(path, lock, error);
#if defined(_WIN32)
    EXPECT_EQ(outcome, Outcome::Acquired) << error;  // the link itself is opened
#else
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_FALSE(error.empty());
#endif
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

#if defined(_WIN32)
// The names the application has always given (SHA-256 of the lower-cased folder as Qt writes
// it, UTF-8): a new version must reach a copy of an older one that is already running.
TEST(InstanceLock, PipeNameIsTheSameForTheSameFolderAndDiffersPerFolder) {
    // Each name is a fixed prefix and 24 hex digits, which is 12 bytes, so the 32-byte digest is
    // cut short. The accented key is spelled as UTF-8 bytes, which keeps the hashed input
    // independent of the source file's encoding.
    const struct {
        const char* key;
        const char* name;
    } cases[] = {
        {"c:/users/ana/appdata/local/bet.norvik.vexal", "vexal-instance-32a340441e25b24244f2244d"},
        {"c:/users/jos\xc3\xa9/appdata/local/bet.norvik.vexal",
         "vexal-instance-76cee6c8bf2f6c9939b13f96"},
        {"d:/kiosk/datos/bet.norvik.vexal", "vexal-instance-96a8ed33cda52a30892c8858"},
        {"", "vexal-instance-e3b0c44298fc1c149afbf4c8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(instancePipeName(c.key), c.name);
    }
}
#endif

}  // namespace
}  // namespace vexal::core
