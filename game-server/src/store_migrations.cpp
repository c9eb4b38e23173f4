/*
 * Brings a data file's schema up to the latest version by running the steps it still lacks, one
 * transaction each. The version number doubles as the index of the next step, which is why the
 * numbering is checked before the file is touched.
 */
#include "store_migrations.h"

#include <string>

#include "store_awards.h"
#include "store_clubs.h"
#include "store_games.h"
#include "store_tokens.h"
#include "store_users.h"

namespace vexal::gs {

namespace {

// Version 1: games, clubs, users, jackpot awards and tokens.
void create_tables(Connection& db) {
    for (const std::string& sql :
         {games_table().schema_sql(1), clubs_table().schema_sql(1), users_table().schema_sql(1),
          awards_table().schema_sql(1), tokens_table().schema_sql(1)})
        db.exec(sql);
}

void check_order(const std::vector<Migration>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].version != static_cast<int>(i) + 1)
            throw std::logic_error("migration steps must be numbered 1, 2, … in order");
}

}  // namespace

const std::vector<Migration>& store_migrations() {
    static const std::vector<Migration> steps{
        {1, create_tables},
    };
    return steps;
}

int schema_version(Connection& db) {
    Statement q = db.prepare("PRAGMA user_version");
    return q.step() ? static_cast<int>(q.int64(0)) : 0;
}

int migrate(Connection& db, const std::vector<Migration>& steps) {
    check_order(steps);
    const int latest = static_cast<int>(steps.size());
    int found = -1;
    // For a new file and one step, the first pass reads 0, runs steps[0], sets 1 and commits; the
    // second reads 1, equal to latest, and returns 0, the version first found.
    while (true) {
        db.exec("BEGIN IMMEDIATE");
        try {
            // Read after BEGIN IMMEDIATE has taken the write lock, so another process cannot
            // migrate the file between this check and the step.
            const int version = schema_version(db);
            if (found < 0) found = version;
            if (version < 0 || version > latest)
                throw StoreVersionError("schema version " + std::to_string(version) +
                                        " is not one this server knows (it knows versions up to " +
                                        std::to_string(latest) +
                                        "): a newer server wrote it; left as it is");
            if (version == latest) {
                db.exec("COMMIT");
                return found;
            }
            steps[static_cast<std::size_t>(version)].apply(db);
            db.exec("PRAGMA user_version = " + std::to_string(version + 1));
            db.exec("COMMIT");
        } catch (...) {
            try {
                // A failing rollback is swallowed so that the error that caused it is the one
                // rethrown.
                db.exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }
}

}  // namespace vexal::gs
