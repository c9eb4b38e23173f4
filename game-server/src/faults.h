// Fault injection for tests: the next N API requests (optionally only those under a path
// prefix) are delayed and/or answered with a chosen status and a chosen kind of body.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace vexal::gs {

enum class FaultBody {
    Default,    // a JSON {"message": …} body (only when a status is given)
    NotJson,    // a JSON content type over a body that is not JSON
    Html,       // text/html
    EmptyJson,  // an empty body with a JSON content type (Content-Length 0)
};

struct FaultSpec {
    int count = 1;
    std::optional<int> status;
    int latency_ms = 0;
    FaultBody body = FaultBody::Default;
    std::string path_prefix;  // empty: every API path

    // Whether the fault replaces the server's answer (otherwise it only delays it).
    bool replaces_answer() const { return status.has_value() || body != FaultBody::Default; }
};

// Reads {"count":N,"status":S|null,"latencyMs":L,"body":"notjson"|"html"|"empty-json"|null,
// "paths":"prefix"|null}; missing members take the defaults above. Returns an error text.
std::variant<FaultSpec, std::string> parse_fault_spec(const nlohmann::json& j);

nlohmann::json fault_spec_json(const FaultSpec& spec, int remaining);

struct FaultReply {
    int status = 200;
    std::string content_type;
    std::string body;
};

// The answer a fault gives in place of the server's (status defaults to 200).
FaultReply fault_reply(const FaultSpec& spec);

class FaultInjector {
public:
    void arm(const FaultSpec& spec);
    void clear();
    // When armed and `path` matches, uses up one of the remaining requests and returns the fault to
    // apply.
    std::optional<FaultSpec> take(std::string_view path);
    nlohmann::json state() const;

    // Sleeps for the injected latency; returns early (false) once shutdown() was called.
    bool sleep_ms(int ms);
    void shutdown();

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<FaultSpec> spec_;
    int remaining_ = 0;
    bool shutdown_ = false;
};

}  // namespace vexal::gs
