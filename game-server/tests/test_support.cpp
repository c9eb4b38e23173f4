/*
 * Runs a complete game server inside the test process and talks to it over loopback HTTP. Starting
 * a TestServer picks a data folder, writes a cheaply hashed cashier into it when it has no data
 * file, parses flags like a command line and starts the server. get, post and login then go
 * through http_request, which opens a new client for each call. The server's port is chosen at
 * each start, so callers must ask for it again after a restart.
 */
#include "test_support.h"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>
#include <unistd.h>

#include "ids.h"
#include "options.h"
#include "seed.h"
#include "store.h"
#include "time_util.h"

namespace vexal::gs::testing {

TempDir::TempDir() {
    // The process id and the random part keep apart test processes that run side by side and
    // several folders within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("vexal-gs-test-" + std::to_string(::getpid()) + "-" + random_hex_id(6));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code does not report a failed removal by throwing, which in a
    // destructor would end the process.
    std::filesystem::remove_all(path_, ec);
}

// A transport failure gives an Answer with status 0, while an HTTP error such as 401 comes back
// with its status, headers and body. The body is used for POST only, and an empty token sends no
// Authorization header.
Answer http_request(int port, const std::string& method, const std::string& path,
                    const std::string& token, const std::string& body) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_connection_timeout(std::chrono::seconds(5));
    cli.set_read_timeout(std::chrono::seconds(10));
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    // Holds no response, so it counts as failed until one of the branches replaces it.
    httplib::Result r{nullptr, httplib::Error::Unknown};
    if (method == "GET")
        r = cli.Get(path, headers);
    else if (method == "POST")
        r = cli.Post(path, headers, body, "application/json");
    else if (method == "DELETE")
        r = cli.Delete(path, headers);
    else
        throw std::invalid_argument("method");
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.reason = r->reason;
    a.content_type = r->get_header_value("Content-Type");
    a.content_length = r->get_header_value("Content-Length");
    a.body = r->body;
    return a;
}

TestServer::TestServer(std::vector<std::string> flags, std::filesystem::path data_dir)
    : flags_(std::move(flags)) {
    // Only a folder made here is deleted with the server object. A folder passed in stays, so a
    // test can start another server on the same data.
    if (data_dir.empty()) {
        own_dir_ = std::make_unique<TempDir>();
        data_dir_ = own_dir_->path();
    } else {
        data_dir_ = std::move(data_dir);
    }
    start();
}

TestServer::~TestServer() { stop(); }

namespace {

// Writes a data file with the demo club and the cashier "cajero" / "vexal-demo", hashed with
// libsodium's minimum Argon2id limits: the server then skips its (deliberately slow) seeding
// hash, and sign-ins verify fast. The production path is covered by GameServerStore and
// GameServerBinary.
void preseed_cheaply(const std::filesystem::path& dir) {
    const auto file = dir / kDataFileName;
    // An existing file is left alone, so restart() and a folder passed in keep their data.
    if (std::filesystem::exists(file)) return;
    ensure_sodium();
    char hash[crypto_pwhash_STRBYTES];
    const std::string password = kDefaultCashierPassword;
    if (crypto_pwhash_str_alg(hash, password.c_str(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                              crypto_pwhash_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("crypto_pwhash_str failed");
    Store store(file);
    // Club and user go in as one transaction, the club first because the user refers to its id.
    // The role stays at the default of User.
    store.write([&](Tx& tx) {
        const Club club = demo_club(random_hex_id());
        tx.insert_club(club);
        User u;
        u.id = random_hex_id();
        u.username = kDefaultCashierUser;
        u.name = "Cajero Demo";
        u.club_id = club.id;
        tx.insert_user(u, hash);
    });
}

}  // namespace

// Seeds before the server is created, so that the server finds the cashier already there. Port 0
// lets the system choose a free port.
void TestServer::start() {
    preseed_cheaply(data_dir_);
    // Many sign-ins from one address in a row: a generous sign-in rate (tests of the rate
    // give their own, which come later and win).
    std::vector<std::string> args = {
        "--host", "127.0.0.1",        "--port",  "0",
        "--data", data_dir_.string(), "--quiet", "--threads",
        "8",      "--sign-in-burst",  "1000",    "--sign-in-per-minute",
        "60000"};
    args.insert(args.end(), flags_.begin(), flags_.end());
    const ParsedArgs parsed = parse_args(args);
    // Flags that parse to anything but a normal run stop the test here with the parser's message.
    if (parsed.kind != ParsedArgs::Kind::Run)
        throw std::runtime_error("bad test flags: " + parsed.error);
    server_ = std::make_unique<GameServer>(parsed.options);
    server_->start();
}

void TestServer::stop() {
    // server_ is null if start() threw during restart(), and the destructor still calls this.
    if (server_) server_->stop();
}

void TestServer::restart() {
    stop();
    // Destroys the old server before a new one opens the same data file.
    server_.reset();
    start();
}

Answer TestServer::get(const std::string& path, const std::string& token) const {
    return http_request(port(), "GET", path, token);
}

Answer TestServer::post(const std::string& path, const nlohmann::json& body,
                        const std::string& token) const {
    return http_request(port(), "POST", path, token, body.dump());
}

// Throws on any status but 200, so a test cannot go on with an empty token.
std::string TestServer::login(const std::string& user, const std::string& password) const {
    const Answer a = post("/auth/login", {{"username", user}, {"password", password}});
    if (a.status != 200)
        throw std::runtime_error("login failed: " + std::to_string(a.status) + " " + a.body);
    return a.json().at("access_token").get<std::string>();
}

// With a timeout of 50 ms the checks come at about 0, 20, 40 and 60 ms. At 60 the deadline has
// passed, so done() is asked one last time and that answer counts. Even a timeout of 0 runs done()
// at least once. The steady clock keeps changes of the system time out of the wait.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::int64_t iso_ms(const std::string& text) {
    const auto ms = parse_iso8601(text);
    // EXPECT rather than ASSERT, which works only in functions returning void. The test is marked
    // failed and goes on with 0.
    EXPECT_TRUE(ms.has_value()) << "not an ISO 8601 date-time: " << text;
    return ms.value_or(0);
}

}  // namespace vexal::gs::testing
