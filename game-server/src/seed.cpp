/*
 * Fills a store on first start and applies given cashier credentials on later ones. seed_store
 * first makes sure of a club, because a new cashier needs its id, then creates the cashier or
 * updates the existing one. Running it again with the same arguments changes nothing.
 */
#include "seed.h"

#include "auth.h"
#include "ids.h"

namespace vexal::gs {

Club demo_club(std::string id) {
    Club c;
    c.id = std::move(id);
    c.name = "Club Demo Norvik";
    c.demography = {"Club Demo Norvik", "Carrera 43A # 1-50, Medellín", "America/Bogota"};
    c.configuration =
        ClubConfiguration{};  // valueInitial 500, min 500, max 200000, COP, the usual values
    c.jackpot_min = 50000;
    c.jackpot_max = 250000;
    // The jackpot starts at the club configuration's initial value, not at jackpot_min.
    c.jackpot_value = c.configuration.value_initial;
    c.money = "COP";
    return c;
}

SeedResult seed_store(Store& store, const std::optional<CashierCredentials>& cashier) {
    SeedResult result;

    std::string club_id = store.write([](Tx& tx) {
        auto clubs = tx.clubs();
        // Any existing club will do: the first one is used, and the demo club is made only when
        // there is none.
        if (!clubs.empty()) return clubs.front().id;
        Club c = demo_club(random_hex_id());
        tx.insert_club(c);
        return c.id;
    });

    auto existing = store.read([](Tx& tx) { return tx.first_cashier(); });
    if (!existing) {
        const std::string username = cashier ? cashier->username : kDefaultCashierUser;
        // Hashing is slow by design, so it is done before the write begins.
        const std::string hash =
            hash_password(cashier ? cashier->password : kDefaultCashierPassword);
        User u;
        u.id = random_hex_id();
        u.username = username;
        u.name = "Cajero Demo";
        u.role = "CASHIER";
        u.club_id = club_id;
        store.write([&](Tx& tx) { tx.insert_user(u, hash); });
        result.cashier_username = username;
        result.cashier_created = true;
        return result;
    }

    result.cashier_username = existing->user.username;
    // The password is verified only when the username matches. If both are unchanged nothing is
    // written, so tokens survive a restart with the same credentials.
    if (cashier && (cashier->username != existing->user.username ||
                    !verify_password(existing->password_hash, cashier->password))) {
        const std::string hash = hash_password(cashier->password);
        // The new credentials and the removal of the old tokens belong to one write, so that
        // sessions opened with the old password do not outlive it.
        store.write([&](Tx& tx) {
            tx.update_credentials(existing->user.id, cashier->username, hash);
            tx.delete_tokens_of(existing->user.id);
        });
        result.cashier_username = cashier->username;
        result.credentials_changed = true;
    }
    return result;
}

}  // namespace vexal::gs
