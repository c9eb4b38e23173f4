/*
 * Turns a JSON description into a fault, holds at most one armed fault with its remaining count,
 * and builds the reply that stands in for the server's. Parsing and reply building are free
 * functions without state; the injector's fault, count and shutdown flag share one mutex. take()
 * hands out a copy, so a caller can sleep and reply after the fault has been used up or replaced.
 */
#include "faults.h"

#include <chrono>

#include "http_util.h"

namespace vexal::gs {

using nlohmann::json;

namespace {
bool read_int(const json& j, const char* key, int lo, int hi, int& out, std::string& err) {
    // Missing and null both succeed and leave `out` as it was, which is how the defaults survive.
    if (!j.contains(key) || j[key].is_null()) return true;
    // The range is checked as long long before narrowing to int, so 4294967297 is refused rather
    // than wrapped to 1. A number written as 1.0 is not an integer here and is refused too.
    if (!j[key].is_number_integer() || j[key].get<long long>() < lo ||
        j[key].get<long long>() > hi) {
        err = std::string(key) + " must be an integer " + std::to_string(lo) + ".." +
              std::to_string(hi);
        return false;
    }
    out = j[key].get<int>();
    return true;
}

const char* body_name(FaultBody b) {
    switch (b) {
    case FaultBody::NotJson:
        return "notjson";
    case FaultBody::Html:
        return "html";
    case FaultBody::EmptyJson:
        return "empty-json";
    default:
        return nullptr;
    }
}
}  // namespace

std::variant<FaultSpec, std::string> parse_fault_spec(const json& j) {
    if (!j.is_object()) return std::string("the body must be a JSON object");
    FaultSpec spec;
    std::string err;
    if (!read_int(j, "count", 0, 1000000, spec.count, err)) return err;
    if (!read_int(j, "latencyMs", 0, 60000, spec.latency_ms, err)) return err;
    int status = 0;
    // Null is ruled out first: read_int() would accept it and leave 0, which would then be stored
    // as a chosen status.
    if (j.contains("status") && !j["status"].is_null()) {
        if (!read_int(j, "status", 100, 599, status, err)) return err;
        spec.status = status;
    }
    if (j.contains("body") && !j["body"].is_null()) {
        if (!j["body"].is_string())
            return std::string("body must be \"notjson\", \"html\", \"empty-json\" or null");
        const auto b = j["body"].get<std::string>();
        if (b == "notjson")
            spec.body = FaultBody::NotJson;
        else if (b == "html")
            spec.body = FaultBody::Html;
        else if (b == "empty-json")
            spec.body = FaultBody::EmptyJson;
        else
            return std::string("body must be \"notjson\", \"html\", \"empty-json\" or null");
    }
    if (j.contains("paths") && !j["paths"].is_null()) {
        if (!j["paths"].is_string()) return std::string("paths must be a path prefix text");
        spec.path_prefix = j["paths"].get<std::string>();
    }
    return spec;
}

json fault_spec_json(const FaultSpec& spec, int remaining) {
    // A null name means the default body, reported as JSON null, the same form parse_fault_spec()
    // accepts.
    const char* b = body_name(spec.body);
    return json{{"count", spec.count},
                {"remaining", remaining},
                {"status", spec.status ? json(*spec.status) : json(nullptr)},
                {"latencyMs", spec.latency_ms},
                {"body", b ? json(b) : json(nullptr)},
                {"paths", spec.path_prefix.empty() ? json(nullptr) : json(spec.path_prefix)}};
}

FaultReply fault_reply(const FaultSpec& spec) {
    FaultReply r;
    // A fault with only a body kind answers 200, so a client meets a bad body under a success
    // status.
    r.status = spec.status.value_or(200);
    switch (spec.body) {
    case FaultBody::Default:
        r.content_type = kJsonContentType;
        r.body = json{{"message", "Fallo inyectado"}, {"statusCode", r.status}}.dump();
        break;
    case FaultBody::NotJson:
        r.content_type = kJsonContentType;
        r.body = "<html><body>Fallo inyectado: esto no es JSON</body></html>";
        break;
    case FaultBody::Html:
        r.content_type = "text/html; charset=utf-8";
        r.body = "<!DOCTYPE html><html><body><h1>Fallo inyectado</h1></body></html>";
        break;
    case FaultBody::EmptyJson:
        r.content_type = kJsonContentType;
        break;
    }
    return r;
}

void FaultInjector::arm(const FaultSpec& spec) {
    std::lock_guard lock(mutex_);
    // A count of 0 passes parsing and disarms here. Any other call replaces the current fault and
    // restarts its count.
    if (spec.count <= 0) {
        spec_.reset();
        remaining_ = 0;
        return;
    }
    spec_ = spec;
    remaining_ = spec.count;
}

void FaultInjector::clear() {
    std::lock_guard lock(mutex_);
    spec_.reset();
    remaining_ = 0;
}

std::optional<FaultSpec> FaultInjector::take(std::string_view path) {
    std::lock_guard lock(mutex_);
    if (!spec_ || remaining_ <= 0) return std::nullopt;
    // A plain text prefix: "/api/a" also matches "/api/ab". substr() shortens to the path's
    // length, so a shorter path simply differs. A path that does not match uses up nothing.
    if (!spec_->path_prefix.empty() &&
        path.substr(0, spec_->path_prefix.size()) != spec_->path_prefix)
        return std::nullopt;
    FaultSpec taken = *spec_;
    if (--remaining_ == 0) spec_.reset();
    return taken;
}

json FaultInjector::state() const {
    std::lock_guard lock(mutex_);
    if (!spec_) return json{{"armed", false}, {"remaining", 0}};
    json j = fault_spec_json(*spec_, remaining_);
    j["armed"] = true;
    return j;
}

bool FaultInjector::sleep_ms(int ms) {
    std::unique_lock lock(mutex_);
    // The wait releases the mutex, so other requests can take faults meanwhile. The result is true
    // when the full time passed, and false at once if shutdown came earlier, since the flag is
    // never reset.
    return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return shutdown_; });
}

void FaultInjector::shutdown() {
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
    }
    cv_.notify_all();
}

}  // namespace vexal::gs
