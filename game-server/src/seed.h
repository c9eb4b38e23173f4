// First-start contents of a store: the demo club and the cashier account.
#pragma once

#include <optional>
#include <string>

#include "options.h"
#include "records.h"
#include "store.h"

namespace vexal::gs {

inline constexpr const char* kDefaultCashierUser = "cajero";
inline constexpr const char* kDefaultCashierPassword = "vexal-demo";

// The club that a fresh store gets: jackpot min 50000, max 250000, starting at valueInitial.
Club demo_club(std::string id);

struct SeedResult {
    std::string cashier_username;
    bool cashier_created = false;      // a fresh store got its cashier
    bool credentials_changed = false;  // --cashier replaced the stored credentials (tokens revoked)
};

// Adds the demo club and the cashier when missing; with `cashier` given, makes those the
// cashier's credentials. Passwords are only ever stored hashed.
SeedResult seed_store(Store& store, const std::optional<CashierCredentials>& cashier);

}  // namespace vexal::gs
