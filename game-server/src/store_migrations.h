// The data file's schema, version by version. PRAGMA user_version holds the version a file is
// at (0: a new file); migration step N brings a file from version N - 1 to N. Step 1 is the
// schema the tables' descriptions give for version 1.
#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

#include "sqlite.h"

namespace vexal::gs {

struct Migration {
    int version;  // the version the step brings the file to: 1, 2, … in order
    std::function<void(Connection&)> apply;
};

// A data file whose schema version this server does not know (newer than its last step).
class StoreVersionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store's steps, in order; the last one's version is the version this server writes.
const std::vector<Migration>& store_migrations();

// The file's PRAGMA user_version.
int schema_version(Connection& db);

// Applies the steps after the file's version, up to the last one, each in a transaction of its
// own (BEGIN IMMEDIATE) that also sets user_version to the step's version. A step that throws is
// rolled back, so the file stays at the version before it, and the error goes on. A file at a
// version newer than the last step is refused with StoreVersionError and left as it is.
// Returns the version the file was at.
int migrate(Connection& db, const std::vector<Migration>& steps);

}  // namespace vexal::gs
