/*
 * Keeps two maps in step: an entry per connection, and a count per address key equal to the number
 * of entries with that key. Cap checks are then lookups, and only choosing who gives way scans the
 * entries. No socket is closed and no lock taken here: what admit() lists as evicted has already
 * left the book and is the caller's to close.
 */
#include "connection_book.h"

#include <algorithm>

namespace vexal::gs {

ConnectionBook::ConnectionBook(std::size_t max_total, std::size_t max_per_address)
    : max_total_(std::max<std::size_t>(max_total, 1)),
      max_per_address_(std::max<std::size_t>(max_per_address, 1)) {}

// A null key considers all addresses. Equal times go to the smaller id, so map order never
// decides. The pointer is to the map's own key, so it must be read before remove() erases that
// entry.
const std::uint64_t* ConnectionBook::longest_waiting(const std::string* key) const {
    const std::uint64_t* best = nullptr;
    Millis best_since = 0;
    for (const auto& [id, e] : entries_) {
        if (!e.waiting || (key && e.key != *key)) continue;
        if (!best || e.since < best_since || (e.since == best_since && id < *best)) {
            best = &id;
            best_since = e.since;
        }
    }
    return best;
}

ConnectionBook::Admission ConnectionBook::admit(std::uint64_t id, const std::string& key,
                                                Millis now) {
    Admission result;
    if (entries_.count(id)) return result;
    // An eviction here also frees a place under the total cap, so one call evicts at most one
    // connection.
    if (of(key) >= max_per_address_) {
        const std::uint64_t* victim = longest_waiting(&key);
        if (!victim) return result;
        result.evicted.push_back(*victim);
        remove(*victim);
    }
    if (entries_.size() >= max_total_) {
        const std::uint64_t* victim = longest_waiting(nullptr);
        if (!victim) return result;
        result.evicted.push_back(*victim);
        remove(*victim);
    }
    entries_.emplace(id, Entry{key, true, now});
    ++per_address_[key];
    result.admitted = true;
    return result;
}

void ConnectionBook::set_busy(std::uint64_t id) {
    if (auto it = entries_.find(id); it != entries_.end()) it->second.waiting = false;
}

void ConnectionBook::set_waiting(std::uint64_t id, Millis now) {
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.waiting = true;
        it->second.since = now;
    }
}

void ConnectionBook::remove(std::uint64_t id) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    // The count goes first because the key is read from the entry erased below.
    if (auto p = per_address_.find(it->second.key); p != per_address_.end() && --p->second == 0)
        per_address_.erase(p);
    entries_.erase(it);
}

std::size_t ConnectionBook::of(const std::string& key) const {
    const auto it = per_address_.find(key);
    return it == per_address_.end() ? 0 : it->second;
}

bool ConnectionBook::is_waiting(std::uint64_t id) const {
    const auto it = entries_.find(id);
    return it != entries_.end() && it->second.waiting;
}

}  // namespace vexal::gs
