// Helpers for the game server tests: temporary folders, an in-process server on a free
// port, and a small HTTP client.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server.h"

namespace vexal::gs::testing {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Answer {
    int status = 0;  // 0: no answer (transport failure)
    std::string reason;
    std::string content_type;
    std::string content_length;
    std::string body;
    nlohmann::json json() const { return nlohmann::json::parse(body); }
};

// One HTTP request to 127.0.0.1:port. body: sent as application/json when non-empty.
Answer http_request(int port, const std::string& method, const std::string& path,
                    const std::string& token = "", const std::string& body = "");

// A GameServer started in-process on a free loopback port with its own data folder (or a
// given one), quiet, with the flags given (as on the command line).
class TestServer {
public:
    explicit TestServer(std::vector<std::string> flags = {}, std::filesystem::path data_dir = {});
    ~TestServer();

    int port() const { return server_->port(); }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    void stop();
    void restart();  // same flags and folder, new port

    Answer get(const std::string& path, const std::string& token = "") const;
    Answer post(const std::string& path, const nlohmann::json& body,
                const std::string& token = "") const;
    std::string login(const std::string& user = "cajero",
                      const std::string& password = "vexal-demo") const;

private:
    void start();
    std::vector<std::string> flags_;
    std::unique_ptr<TempDir> own_dir_;
    std::filesystem::path data_dir_;
    std::unique_ptr<GameServer> server_;
};

// Polls `done` every 20 ms until it holds or `timeout` passes; returns its last value.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Milliseconds since the epoch of an ISO 8601 text; fails the test for an unreadable one.
std::int64_t iso_ms(const std::string& text);

}  // namespace vexal::gs::testing
