#pragma once
// Everything the shell needs to run, built once at start-up and never changed afterwards.
#include "assets/asset_table.h"
#include "config/app_config.h"
#include "permissions/permissions.h"

#include <QStringList>

namespace vexal {

struct AppContext {
    config::AppConfig config;                    // compiled-in configuration
    permissions::PermissionTable permissions;    // ACL and HTTP scopes
    const assets::AssetTable* assets = nullptr;  // embedded pages (static storage)
    QStringList scriptHashes;                    // "'sha256-…'" per script file of the table
};

}  // namespace vexal
