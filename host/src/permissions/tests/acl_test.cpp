#include "permissions/permissions.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexal::permissions {
namespace {

const QString kMain = "main";
const QString kDisplay = "screen_1_VUZA4ZUV_01J9ZK3Q4W5E6R7T8Y9U0I1O2P";
const QString kIdentify = "monitor_1";

QString aclError(const QString& command) { return "Command " + command + " not allowed by ACL"; }

struct GrantSeen {
    QString name;
    std::optional<int> scope;
    bool operator==(const GrantSeen&) const = default;
};

std::vector<GrantSeen> seen(const CheckResult& result) {
    std::vector<GrantSeen> out;
    for (const Grant* grant : result.grants) out.push_back({grant->name, grant->scope});
    return out;
}

std::string describe(const std::vector<GrantSeen>& grants) {
    std::string text;
    for (const GrantSeen& g : grants)
        text += g.name.toStdString() + "(" + (g.scope ? std::to_string(*g.scope) : "-") + ") ";
    return text;
}

class Acl : public ::testing::Test {
protected:
    const PermissionTable table = buildPermissionTable("norvik.bet");

    CheckResult call(const QString& command, const QString& window, bool local = true) const {
        return check(table, command, window, window, local);
    }

    void expectRefused(const QString& command, const QString& window, bool local = true) const {
        const CheckResult result = call(command, window, local);
        EXPECT_FALSE(result.allowed) << command.toStdString() << " from " << window.toStdString();
        EXPECT_TRUE(result.grants.empty()) << command.toStdString();
        EXPECT_EQ(result.error, aclError(command)) << command.toStdString();
    }
};

const GrantSeen kAll{"all-windows", std::nullopt};
const GrantSeen kMainGrant{"main-window", std::nullopt};

TEST_F(Acl, EveryCallThePagesMakeIsAllowedWithItsGrants) {
    struct Row {
        QString window;
        const char* command;
        std::vector<GrantSeen> grants;
    };
    const std::vector<Row> rows = {
        // The console in the main window.
        {kMain, "plugin:store|load", {kAll, kMainGrant}},
        {kMain, "plugin:store|get", {kAll, kMainGrant}},
        {kMain, "plugin:store|set", {kAll, kMainGrant}},
        {kMain, "plugin:store|delete", {kAll, kMainGrant}},
        {kMain, "plugin:http|fetch", {{"all-windows", 1}, {"main-window", 5}}},
        {kMain, "plugin:http|fetch_cancel", {{"all-windows", 2}, {"main-window", 6}}},
        {kMain, "plugin:http|fetch_read_body", {{"all-windows", 3}, {"main-window", 7}}},
        {kMain, "plugin:http|fetch_send", {{"all-windows", 4}, {"main-window", 8}}},
        {kMain, "plugin:event|listen", {kAll, kMainGrant}},
        {kMain, "plugin:event|unlisten", {kAll, kMainGrant}},
        {kMain, "plugin:window|available_monitors", {kAll, kMainGrant}},
        {kMain, "plugin:window|get_all_windows", {kAll, kMainGrant}},
        {kMain, "plugin:window|close", {kAll, kMainGrant}},
        {kMain, "plugin:window|internal_toggle_maximize", {kAll, kMainGrant}},
        {kMain, "plugin:webview|create_webview_window", {kMainGrant}},
        {kMain, "plugin:window|minimize", {kMainGrant}},
        {kMain, "plugin:window|start_dragging", {kMainGrant}},
        {kMain, "plugin:window|set_fullscreen", {kMainGrant}},
        {kMain, "plugin:updater|check", {kMainGrant}},
        {kMain, "plugin:window|capture_preview", {kMainGrant}},
        // The display page in a display window.
        {kDisplay, "plugin:store|load", {kAll}},
        {kDisplay, "plugin:store|get", {kAll}},
        {kDisplay, "plugin:http|fetch", {{"all-windows", 1}}},
        {kDisplay, "plugin:http|fetch_cancel", {{"all-windows", 2}}},
        {kDisplay, "plugin:http|fetch_read_body", {{"all-windows", 3}}},
        {kDisplay, "plugin:http|fetch_send", {{"all-windows", 4}}},
        {kDisplay, "plugin:event|emit", {kAll}},
        {kDisplay, "plugin:window|close", {kAll}},
        {kDisplay, "plugin:window|internal_toggle_maximize", {kAll}},
        // An identification window calls nothing, but has the every-window set.
        {kIdentify, "plugin:window|close", {kAll}},
        {kIdentify, "plugin:app|version", {kAll}},
    };
    for (const Row& row : rows) {
        const CheckResult result = call(row.command, row.window);
        EXPECT_TRUE(result.allowed) << row.command << " from " << row.window.toStdString();
        EXPECT_TRUE(result.error.isEmpty()) << row.command;
        EXPECT_EQ(seen(result), row.grants) << row.command << " from " << row.window.toStdString()
                                            << ": got " << describe(seen(result));
    }
}

TEST_F(Acl, GrantsPointIntoTheTable) {
    const CheckResult result = call("plugin:http|fetch", kMain);
    const std::vector<Grant>& grants = table.allowed.at("plugin:http|fetch");
    ASSERT_EQ(result.grants.size(), 2u);
    EXPECT_EQ(result.grants[0], &grants[0]);
    EXPECT_EQ(result.grants[1], &grants[1]);
}

TEST_F(Acl, OtherWindowsCannotOpenMoveOrReconfigureWindows) {
    const char* mainOnly[] = {
        "plugin:window|minimize",
        "plugin:window|set_fullscreen",
        "plugin:webview|create_webview_window",
        "plugin:window|start_dragging",
        "plugin:window|create",
        "plugin:window|set_position",
        "plugin:window|set_size",
        "plugin:window|hide",
        "plugin:window|set_always_on_top",
        "plugin:webview|print",
        "plugin:updater|check",
        "plugin:updater|install",
        // A display may not look at the other TVs (or at the console).
        "plugin:window|capture_preview",
    };
    for (const QString& window : {kDisplay, kIdentify, QString("Main"), QString("MAIN"),
                                  QString("main_2"), QString(""), QString("xmain")}) {
        for (const char* command : mainOnly) expectRefused(command, window);
    }
}

TEST_F(Acl, NobodyGetsTheNeverGrantedWindowAndWebviewCommands) {
    const char* never[] = {
        "plugin:window|destroy",
        "plugin:window|set_background_color",
        "plugin:window|set_shadow",
        "plugin:window|set_effects",
        "plugin:window|set_size_constraints",
        "plugin:window|set_always_on_bottom",
        "plugin:window|set_visible_on_all_workspaces",
        "plugin:window|start_resize_dragging",
        "plugin:window|toggle_maximize",
        "plugin:window|set_progress_bar",
        "plugin:window|set_badge_count",
        "plugin:window|set_overlay_icon",
        "plugin:webview|create_webview",
        "plugin:webview|webview_close",
        "plugin:webview|webview_show",
        "plugin:webview|webview_hide",
        "plugin:webview|set_webview_size",
        "plugin:webview|set_webview_position",
        "plugin:webview|set_webview_focus",
        "plugin:webview|set_webview_zoom",
        "plugin:webview|set_webview_background_color",
        "plugin:webview|clear_all_browsing_data",
        "plugin:webview|reparent",
        // Unknown commands and families, and malformed names.
        "plugin:store|nonexistent",
        "plugin:shell|open",
        "plugin:window",
        "plugin:",
    };
    for (const QString& window : {kMain, kDisplay, kIdentify}) {
        for (const char* command : never) expectRefused(command, window);
    }
}

TEST_F(Acl, ForeignOriginPagesAreRefusedEverything) {
    for (const QString& window : {kMain, kDisplay, kIdentify}) {
        for (const auto& entry : table.allowed) expectRefused(entry.first, window, /*local=*/false);
    }
}

TEST_F(Acl, ApplicationCommandsAreNeverChecked) {
    for (const QString& window : {kMain, kDisplay, kIdentify, QString("anything")}) {
        for (const bool local : {true, false}) {
            for (const char* command : {"get_time_offset", "greet", "GET_TIME_OFFSET"}) {
                const CheckResult result = call(command, window, local);
                EXPECT_TRUE(result.allowed) << command;
                EXPECT_TRUE(result.grants.empty()) << command;
                EXPECT_TRUE(result.error.isEmpty()) << command;
            }
        }
    }
}

TEST_F(Acl, LetterCaseOfCommandNamesMatters) {
    for (const char* command :
         {"plugin:window|Close", "plugin:WINDOW|close", "plugin:Store|get", "plugin:http|Fetch"}) {
        expectRefused(command, kMain);
        expectRefused(command, kDisplay);
    }
    // Without the exact "plugin:" prefix a name is an application command: the ACL lets it
    // through and the dispatcher, which knows only its own names, answers not-found.
    const CheckResult upper = call("Plugin:window|destroy", kDisplay);
    EXPECT_TRUE(upper.allowed);
    EXPECT_TRUE(upper.grants.empty());
}

TEST_F(Acl, WebviewLabelDoesNotLendTheMainWindowGrant) {
    // The table's grants name windows only; a web view labelled "main" in another window
    // gains nothing.
    const CheckResult result =
        check(table, "plugin:window|minimize", kDisplay, "main", /*pageIsLocalOrigin=*/true);
    EXPECT_FALSE(result.allowed);
    EXPECT_EQ(result.error, aclError("plugin:window|minimize"));
}

TEST(AclRules, DeniedEntriesWinAndWebviewPatternsCover) {
    PermissionTable table;
    table.allowed["plugin:store|get"] = {Grant{{"*"}, {}, true, std::nullopt, "every"}};
    table.allowed["plugin:store|set"] = {Grant{{}, {"editor_*"}, true, std::nullopt, "editor"}};
    table.allowed["plugin:store|has"] = {Grant{{"*"}, {}, false, std::nullopt, "remote"}};
    table.denied["plugin:store|get"] = {Grant{{"screen_*"}, {}, true, std::nullopt, "deny"}};

    EXPECT_TRUE(check(table, "plugin:store|get", "main", "main", true).allowed);
    const CheckResult denied = check(table, "plugin:store|get", "screen_1", "screen_1", true);
    EXPECT_FALSE(denied.allowed);
    EXPECT_EQ(denied.error, "Command plugin:store|get not allowed by ACL");
    // A deny entry covers only local pages too; a remote page is refused by the allow side.
    EXPECT_FALSE(check(table, "plugin:store|get", "screen_1", "screen_1", false).allowed);

    EXPECT_TRUE(check(table, "plugin:store|set", "main", "editor_1", true).allowed);
    EXPECT_FALSE(check(table, "plugin:store|set", "editor_1", "main", true).allowed);

    // A grant not limited to the local origin covers nothing: remote origins are not granted.
    EXPECT_FALSE(check(table, "plugin:store|has", "main", "main", true).allowed);
    EXPECT_FALSE(check(table, "plugin:store|has", "main", "main", false).allowed);
}

}  // namespace
}  // namespace vexal::permissions

namespace vexal::permissions {
namespace {

// A display may close itself; the main window may close any window. A label is compared
// exactly: look-alikes of the caller's or the main window's label are other windows.
TEST(ActingOnWindows, OnlyTheMainWindowActsOnOtherWindows) {
    struct Row {
        QString caller;
        QString target;
        bool allowed;
    };
    const QString display = "screen_1_VUZA4ZUV_01J9ZK3Q4W5E6R7T8Y9U0I1O2P";
    const Row rows[] = {
        {"main", "main", true},
        {"main", display, true},
        {"main", "monitor_2", true},
        {display, display, true},
        {"monitor_2", "monitor_2", true},
        {display, "main", false},
        {"monitor_2", "main", false},
        {display, "screen_2_VUZA4ZUV_01J9ZK3Q4W5E6R7T8Y9U0I1O2Q", false},
        {display, "monitor_2", false},
        {"monitor_2", display, false},
        {display, display.toUpper(), false},
        {display, display + " ", false},
        {display, "Main", false},
        {display, "main ", false},
        {display, "*", false},
        {display, "", false},
        {"Main", "main", false},
        {"main ", display, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(mayActOn(r.caller, r.target), r.allowed)
            << r.caller.toStdString() << " -> '" << r.target.toStdString() << "'";
}

}  // namespace
}  // namespace vexal::permissions
