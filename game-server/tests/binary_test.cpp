// Runs the built executable: --help, flag errors, serving, clean stop on SIGTERM/SIGINT,
// a taken port, a data file from a newer server, and that passwords never reach the log.
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "raw_client.h"
#include "sqlite.h"
#include "store.h"
#include "test_support.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child gets
// the test's own environment.
extern char** environ;

using namespace vexal::gs::testing;

namespace {

// A file that does not exist yet gives an empty string and no error, which lets wait_for_port poll
// before the child has created its log.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns one child process, from the spawn in the constructor to its reaping in wait() or the
// destructor. Its output goes to two files, which can be read while it runs but are complete only
// after it has exited.
class Process {
public:
    Process(const std::vector<std::string>& args, const std::filesystem::path& out,
            const std::filesystem::path& err) {
        std::vector<std::string> argv_s = {VEXAL_GAME_SERVER_BINARY};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // These pointers refer to the strings in argv_s, so that vector must be complete before
        // this loop and must live until posix_spawn returns. The list has to end with a null
        // pointer.
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The redirections happen in the child and leave the test's own output alone. The files
        // are created if needed and emptied.
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // On failure started() is false and the destructor has nothing to kill.
        if (rc != 0) pid_ = -1;
    }
    ~Process() {
        // Ends a child that a failed ASSERT left running and reaps it. A child already reaped by
        // wait() is skipped, because its pid may since belong to another process.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // Call this only for a child that has started and has not been reaped: kill() with pid -1
    // signals every process the caller is permitted to signal.
    void signal(int sig) const { ::kill(pid_, sig); }
    // The exit status, or -1 if still running after timeout (or killed by a signal: -2).
    int wait(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            // With WNOHANG waitpid returns 0 while the child runs, so the loop polls every 10 ms.
            // A match also reaps the child, which exited_ records for the destructor.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// dir must stay the first member, since the two paths are built from it. Tests declare a RunDir
// before their Process, so the child is gone before the directory object is destroyed.
struct RunDir {
    TempDir dir;
    std::filesystem::path out = dir.path() / "out.txt";
    std::filesystem::path err = dir.path() / "err.txt";
};

// Waits for the "listening on http://host:PORT" line and returns the port (0 if none).
int wait_for_port(const std::filesystem::path& log) {
    int port = 0;
    wait_for(
        [&] {
            std::smatch m;
            // The match refers into this string, so it needs a name and must outlive the use of m.
            // The log is read afresh on each try, because the line may not have been written yet.
            const std::string text = read_file(log);
            if (!std::regex_search(text, m,
                                   std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")))
                return false;
            port = std::stoi(m[1]);
            return true;
        },
        std::chrono::seconds(10));
    return port;
}

}  // namespace

TEST(GameServerBinary, HelpDocumentsEveryFlagAndExitsZero) {
    RunDir r;
    Process p({"--help"}, r.out, r.err);
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.wait(std::chrono::seconds(5)), 0);
    const std::string help = read_file(r.out);
    for (const char* flag :
         {"--host", "--port", "--data", "--round-seconds", "--jackpot-chance", "--token-ttl",
          "--cashier", "--test-controls", "--sign-in-burst", "--sign-in-per-minute"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

TEST(GameServerBinary, ABadFlagExitsTwoWithAMessage) {
    RunDir r;
    Process p({"--round-seconds", "zero"}, r.out, r.err);
    EXPECT_EQ(p.wait(std::chrono::seconds(5)), 2);
    EXPECT_NE(read_file(r.err).find("--round-seconds"), std::string::npos);
}

TEST(GameServerBinary, ServesAndStopsCleanlyOnSigtermAndSigint) {
    // Each signal gets a new directory and process, so the second run does not depend on what the
    // first left behind.
    for (int sig : {SIGTERM, SIGINT}) {
        RunDir r;
        Process p(
            {"--port", "0", "--data", (r.dir.path() / "data").string(), "--round-seconds", "5"},
            r.out, r.err);
        // With --port 0 the system picks a free port, so the log is where the test learns it.
        const int port = wait_for_port(r.err);
        ASSERT_GT(port, 0) << read_file(r.err);
        EXPECT_EQ(http_request(port, "GET", "/games/get_game_pending").status, 401);
        EXPECT_EQ(http_request(port, "POST", "/auth/login", "",
                               R"({"username":"cajero","password":"vexal-demo"})")
                      .status,
                  200);
        p.signal(sig);
        EXPECT_EQ(p.wait(std::chrono::seconds(8)), 0) << "signal " << sig;
        EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "data" / "game-server.sqlite3"));
    }
}

TEST(GameServerBinary, ATakenPortIsAnError) {
    // Holds its port until the end of the test, so the child is certain to find it taken.
    TestServer other;
    RunDir r;
    Process p({"--port", std::to_string(other.port()), "--data", r.dir.path().string()}, r.out,
              r.err);
    // Exit status 1 stands for a failure at start, as opposed to 2 for a bad flag.
    EXPECT_EQ(p.wait(std::chrono::seconds(10)), 1);
    EXPECT_NE(read_file(r.err).find("cannot listen"), std::string::npos);
}

TEST(GameServerBinary, ADataFileFromANewerServerIsAnError) {
    RunDir r;
    const auto data = r.dir.path() / "data";
    std::filesystem::create_directories(data);
    const auto file = data / vexal::gs::kDataFileName;
    { vexal::gs::Store made(file); }
    {
        // The Store in the block above creates a valid data file and closes it; this then raises
        // only its version number. Both are closed before the server opens the file.
        vexal::gs::Connection db(file.string());
        db.exec("PRAGMA user_version = 99");
    }
    Process p({"--port", "0", "--data", data.string()}, r.out, r.err);
    EXPECT_EQ(p.wait(std::chrono::seconds(10)), 1);
    const std::string log = read_file(r.err);
    EXPECT_NE(log.find("schema version 99"), std::string::npos) << log;
    // The server must give up before it starts to listen, so no client is served from data it
    // cannot interpret.
    EXPECT_EQ(log.find("listening on"), std::string::npos) << log;
}

TEST(GameServerBinary, PasswordsNeverReachTheLog) {
    RunDir r;
    Process p({"--port", "0", "--data", r.dir.path().string(), "--cashier", "ana:s3cr3t-clave"},
              r.out, r.err);
    const int port = wait_for_port(r.err);
    ASSERT_GT(port, 0);
    // One wrong and one right password, because failed and successful sign-ins could be logged
    // differently.
    http_request(port, "POST", "/auth/login", "",
                 R"({"username":"ana","password":"equivocada-123"})");
    http_request(port, "POST", "/auth/login", "",
                 R"({"username":"ana","password":"s3cr3t-clave"})");
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(std::chrono::seconds(8)), 0);
    const std::string log = read_file(r.err) + read_file(r.out);
    // Guards the two checks below: an empty or misread log would also contain no password.
    EXPECT_NE(log.find("ana"), std::string::npos) << "the user name is logged";
    EXPECT_EQ(log.find("s3cr3t-clave"), std::string::npos);
    EXPECT_EQ(log.find("equivocada-123"), std::string::npos);
}

TEST(GameServerBinary, HostileRequestsPutNoRawBytesInTheLog) {
    RunDir r;
    // The user name itself holds a line break and an escape byte, so names from the command line
    // are covered as well as request data.
    Process p({"--port", "0", "--data", r.dir.path().string(), "--cashier", "caj\nero\x1b[2J:pw"},
              r.out, r.err);
    const int port = wait_for_port(r.err);
    ASSERT_GT(port, 0) << read_file(r.err);
    const std::vector<std::string> requests = {
        "GET /games/get_game_by_id/%0D%0AFAKE%20LINE%1B[2J HTTP/1.1\r\n\r\n",
        "GET /api/jackpot/%FF%FE/%00 HTTP/1.1\r\nConnection: close\r\n\r\n",
        "GET /\x1b[31m HTTP/1.1\r\n\r\n",
        "GET /games HTTP/1.1\r\nX-Evil: \x1b]0;title\x07\r\n\r\n",
        "POST /auth/login HTTP/1.1\r\nContent-Length: 42\r\n\r\n"
        "{\"username\":\"a\\r\\nFAKE\",\"password\":\"x\"}",
        "BREW\x01\x02 / HTTP/1.1\r\n\r\n",
    };
    // The answers are ignored, since this test judges only what the requests leave in the log.
    for (const auto& req : requests) raw_exchange(port, req, std::chrono::seconds(3));
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(std::chrono::seconds(8)), 0);
    const std::string log = read_file(r.err) + read_file(r.out);
    // The control bytes must appear as visible text, so the line break becomes the four characters
    // \x0a and the name stays on one line.
    EXPECT_NE(log.find("caj\\x0aero\\x1b[2J"), std::string::npos) << log;
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and fail
    // the range check. Newline is the one control character allowed.
    for (unsigned char c : log)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << "byte " << int(c) << " in " << log;
    std::istringstream lines(log);
    // rfind with position 0 matches only at the start of a line. A line break smuggled in by a
    // request would produce a line beginning with text such as "FAKE" and not "20".
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind("20", 0), std::string::npos)
            << "every line is the server's own: " << line;
}
