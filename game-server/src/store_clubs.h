// The clubs table: its columns, described once (store_table.h).
#pragma once

#include "store.h"
#include "store_table.h"

namespace vexal::gs {

const Table<Club>& clubs_table();

}  // namespace vexal::gs
