#include "permissions/permissions.h"

#include <gtest/gtest.h>

namespace vexal::permissions {
namespace {

QStringList grantNames(const std::vector<Grant>& grants) {
    QStringList names;
    for (const Grant& grant : grants) names << grant.name;
    return names;
}

const QStringList kBoth{"all-windows", "main-window"};
const QStringList kMainOnly{"main-window"};

TEST(PermissionTable, GrantsEachFamilyRowToTheRightWindows) {
    const PermissionTable table = buildPermissionTable("norvik.bet");
    struct Row {
        const char* command;
        QStringList grants;
    };
    // The first and last command of every row, and the commands the pages call.
    const Row rows[] = {
        {"plugin:app|identifier", kBoth},
        {"plugin:app|shell_version", kBoth},
        {"plugin:event|emit", kBoth},
        {"plugin:event|unlisten", kBoth},
        {"plugin:image|new", kBoth},
        {"plugin:image|size", kBoth},
        {"plugin:menu|new", kBoth},
        {"plugin:menu|set_as_help_menu_for_nsapp", kBoth},
        {"plugin:path|resolve_directory", kBoth},
        {"plugin:path|is_absolute", kBoth},
        {"plugin:resources|close", kBoth},
        {"plugin:tray|new", kBoth},
        {"plugin:tray|set_show_menu_on_left_click", kBoth},
        {"plugin:webview|get_all_webviews", kBoth},
        {"plugin:webview|internal_toggle_devtools", kBoth},
        {"plugin:window|get_all_windows", kBoth},
        {"plugin:window|is_always_on_top", kBoth},
        {"plugin:window|internal_toggle_maximize", kBoth},
        {"plugin:window|close", kBoth},
        {"plugin:store|load", kBoth},
        {"plugin:store|delete", kBoth},
        {"plugin:store|save", kBoth},
        {"plugin:http|fetch", kBoth},
        {"plugin:http|fetch_send", kBoth},
        {"plugin:webview|create_webview_window", kMainOnly},
        {"plugin:webview|print", kMainOnly},
        {"plugin:window|create", kMainOnly},
        {"plugin:window|start_dragging", kMainOnly},
        {"plugin:window|set_title", kMainOnly},
        {"plugin:window|set_cursor_visible", kMainOnly},
        {"plugin:window|capture_preview", kMainOnly},
        {"plugin:updater|check", kMainOnly},
        {"plugin:updater|download_and_install", kMainOnly},
    };
    for (const Row& row : rows) {
        const auto found = table.allowed.find(QString::fromUtf8(row.command));
        ASSERT_NE(found, table.allowed.end()) << row.command;
        EXPECT_EQ(grantNames(found->second), row.grants) << row.command;
    }
    EXPECT_TRUE(table.denied.empty());
}

TEST(PermissionTable, GrantsHaveTheirPatternsOriginAndScopeOnlyOnHttp) {
    const PermissionTable table = buildPermissionTable("norvik.bet");
    for (const auto& [command, grants] : table.allowed) {
        ASSERT_TRUE(command.startsWith("plugin:")) << command.toStdString();
        const bool http = command.startsWith("plugin:http|");
        for (const Grant& grant : grants) {
            const QStringList expected{grant.name == "all-windows" ? "*" : "main"};
            EXPECT_EQ(grant.windowPatterns, expected) << command.toStdString();
            EXPECT_TRUE(grant.webviewPatterns.isEmpty()) << command.toStdString();
            EXPECT_TRUE(grant.localOrigin) << command.toStdString();
            EXPECT_EQ(grant.scope.has_value(), http) << command.toStdString();
        }
    }
}

TEST(PermissionTable, HttpCommandsCarryTheirScopeNumbers) {
    const PermissionTable table = buildPermissionTable("norvik.bet");
    struct Row {
        const char* command;
        int allWindows;
        int mainWindow;
    };
    const Row rows[] = {
        {"plugin:http|fetch", 1, 5},
        {"plugin:http|fetch_cancel", 2, 6},
        {"plugin:http|fetch_read_body", 3, 7},
        {"plugin:http|fetch_send", 4, 8},
    };
    for (const Row& row : rows) {
        const std::vector<Grant>& grants = table.allowed.at(QString::fromUtf8(row.command));
        ASSERT_EQ(grants.size(), 2u) << row.command;
        EXPECT_EQ(grants[0].scope, row.allWindows) << row.command;
        EXPECT_EQ(grants[1].scope, row.mainWindow) << row.command;
    }
}

TEST(PermissionTable, EightEqualScopesWithTheTwoAllowEntries) {
    struct Row {
        const char* domain;
        const char* loopback;
        const char* local;
        const char* remote;
    };
    const Row rows[] = {
        {"norvik.bet", "localhost", "http://localhost:3000/*", "https://*.norvik.bet/*"},
        {"example.org", "127.0.0.1", "http://127.0.0.1:3000/*", "https://*.example.org/*"},
    };
    for (const Row& row : rows) {
        const PermissionTable table = buildPermissionTable(row.domain, row.loopback);
        ASSERT_EQ(table.scopes.size(), 8u);
        for (int number = 1; number <= 8; ++number) {
            ASSERT_TRUE(table.scopes.count(number)) << number;
            const Scope& scope = table.scopes.at(number);
            EXPECT_TRUE(scope.deny.empty()) << number;
            ASSERT_EQ(scope.allow.size(), 2u) << number;
            EXPECT_EQ(scope.allow[0].url, row.local) << number;
            EXPECT_EQ(scope.allow[1].url, row.remote) << number;
        }
    }
}

TEST(PermissionTable, LoopbackDefaultsToLocalhost) {
    const PermissionTable table = buildPermissionTable("norvik.bet");
    EXPECT_EQ(table.scopes.at(1).allow[0].url, "http://localhost:3000/*");
}

}  // namespace
}  // namespace vexal::permissions
