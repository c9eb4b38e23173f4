#pragma once
// Everything the shell needs to run, built once at start-up and never changed afterwards.
#include "config/app_config.h"
#include "permissions/permissions.h"

#include <QStringList>

namespace vexal {

namespace assets {
class AssetTable;  // assets/asset_table.h: whoever reads the pages links vexal_assets
}

struct AppContext {
    config::AppConfig config;                    // compiled-in configuration
    permissions::PermissionTable permissions;    // ACL and HTTP scopes
    const assets::AssetTable* assets = nullptr;  // embedded pages (static storage)
    QStringList scriptHashes;                    // "'sha256-…'" per script file of the table
};

}  // namespace vexal
