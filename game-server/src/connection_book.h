// The connections the server holds, which of them wait for a request (idle or still arriving)
// and which a worker has; caps per client address and overall, and who gives way past a cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "time_util.h"

namespace vexal::gs {

class ConnectionBook {
public:
    ConnectionBook(std::size_t max_total, std::size_t max_per_address);

    struct Admission {
        bool admitted = false;
        std::vector<std::uint64_t> evicted;  // waiting connections to close to make room
    };
    // A new connection, waiting for its first request. Past a cap, the connection that has
    // waited longest (of that address, or of all) gives way; one that no waiting connection can
    // make room for is refused. Connections at a worker never give way.
    Admission admit(std::uint64_t id, const std::string& address_key, Millis now);

    void set_busy(std::uint64_t id);
    void set_waiting(std::uint64_t id, Millis now);
    void remove(std::uint64_t id);

    std::size_t total() const { return entries_.size(); }
    std::size_t of(const std::string& address_key) const;
    bool holds(std::uint64_t id) const { return entries_.count(id) > 0; }
    bool is_waiting(std::uint64_t id) const;

private:
    struct Entry {
        std::string key;
        bool waiting = true;
        Millis since = 0;
    };
    // The waiting connection that has waited longest, of one address or (key empty) of all.
    const std::uint64_t* longest_waiting(const std::string* key) const;

    std::size_t max_total_;
    std::size_t max_per_address_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::unordered_map<std::string, std::size_t> per_address_;
};

}  // namespace vexal::gs
