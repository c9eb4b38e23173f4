// The platform core's tests. Started with `--child`, the program plays a second process for
// them instead:
//   idle                 says "ready", then waits to be ended
//   exit CODE            says "exiting" and ends with CODE
//   hold-lock PATH       takes the instance lock on PATH and says how it went ("acquired",
//                        "held-elsewhere", "failed: …"); when acquired, waits to be ended
#include "child_process.h"
#include "platform/instance_lock_core.h"
#include "utf8_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A child ends by itself after a minute: a test that crashed leaves nothing running for long.
int idle() {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}

int playChild(const std::vector<std::string>& args) {
    const std::string& role = args[0];
    if (role == "idle") {
        say("ready");
        return idle();
    }
    if (role == "exit" && args.size() == 2) {
        say("exiting");
        return std::stoi(args[1]);
    }
    if (role == "hold-lock" && args.size() == 2) {
        using Lock = vexal::core::InstanceLock;
        std::unique_ptr<Lock> lock;
        std::string error;
        switch (Lock::acquire(vexal::test::pathFromUtf8(args[1]), lock, error)) {
        case Lock::Outcome::Acquired:
            say("acquired");
            return idle();
        case Lock::Outcome::HeldElsewhere:
            say("held-elsewhere");
            return 0;
        case Lock::Outcome::Failed:
            say("failed: " + error);
            return 0;
        }
    }
    say("unknown role " + role);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> child = vexal::test::childArguments(argc, argv);
    if (!child.empty()) return playChild(child);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
