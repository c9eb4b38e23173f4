/*
 * Opens the data file, migrates it, and keeps one prepared statement per SQL text for every later
 * transaction. Tx methods reach that cache through stmt(), while Store::read or Store::write holds
 * the mutex that guards it.
 */
#include "store.h"

#include "store_migrations.h"

namespace vexal::gs {

Store::Store(const std::filesystem::path& file) : file_(file), db_(file.string()) {
    db_.exec("PRAGMA synchronous = NORMAL");
    db_.exec("PRAGMA foreign_keys = ON");
    // The version first: a file this server does not know is left untouched, even its journal.
    try {
        migrate(db_, store_migrations());
    } catch (const StoreVersionError& e) {
        throw StoreVersionError("cannot use the data file " + file_.string() + ": " + e.what());
    }
    db_.exec("PRAGMA journal_mode = WAL");
}

std::string Store::journal_mode() {
    std::lock_guard lock(mutex_);
    StatementUse q(statement("PRAGMA journal_mode"));
    return q->step() ? q->text(0) : std::string();
}

Statement& Store::statement(const std::string& sql) {
    auto it = statements_.find(sql);
    // Prepared on first use and then kept. References into an unordered_map survive rehashing, so
    // one handed out earlier stays valid when another statement is added.
    if (it == statements_.end()) it = statements_.emplace(sql, db_.prepare(sql.c_str())).first;
    return it->second;
}

Statement& Tx::stmt(const std::string& sql) { return store_.statement(sql); }

int Tx::changes() const { return store_.db_.changes(); }

}  // namespace vexal::gs
