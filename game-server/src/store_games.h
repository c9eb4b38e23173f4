// The games table: its columns, described once (store_table.h).
#pragma once

#include "store.h"
#include "store_table.h"

namespace vexal::gs {

const Table<Game>& games_table();

}  // namespace vexal::gs
