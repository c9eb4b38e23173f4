// The jackpot_awards table: its columns, described once (store_table.h).
#pragma once

#include "store.h"
#include "store_table.h"

namespace vexal::gs {

const Table<JackpotAward>& awards_table();

}  // namespace vexal::gs
