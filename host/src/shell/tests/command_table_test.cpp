// The permission table and the shell's command table name the same window commands.
#include "permissions/permissions.h"
#include "shell/qt_shell_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace vexal::shell;

namespace {

// The table as the shell builds it, over parts that are never called: listing it runs nothing.
struct NoWindows final : WindowRegistry {
    ShellWindow* find(const QString&) const override { return nullptr; }
    QStringList labels() const override { return {}; }
    std::variant<ShellWindow*, QString> open(const WindowOptions&) override {
        // The text alternative of the variant reports a failure, so no ShellWindow has to be made.
        return QStringLiteral("no windows here");
    }
};
struct NoDelivery final : EventSink {
    void broadcast(const QString&, const QJsonValue&, const QString&) override {}
    void sendTo(const QString&, const QString&, const QJsonValue&, const QString&) override {}
};

// Built on the first call and shared by the tests, which only read its lists.
const CommandTable& shellTable() {
    // Static, and declared ahead of the table: the parts are constructed before it and destroyed
    // after it, so what it was built over outlives it.
    static NoWindows windows;
    static EventRouter listeners;
    static NoDelivery events;
    static const CommandTable table =
        shellCommands({windows, listeners, events, {}, {vexal::config::PageOrigin(), {}}});
    return table;
}

// Window and web view commands the permission table grants although the shell does not answer
// them (the page gets "command … not found"), each with the reason it stays granted.
const char* const kOneWebViewPerWindow =
    "every shell window is one web view; windows open with create_webview_window";
const char* const kAlwaysOn =
    "every shell window keeps its maximize, minimize and close (is_* answer true)";
// Keyed by the full command, such as "plugin:webview|print", to match the keys of the permission
// table. The first test fails for an entry that has lost its grant, has since been provided or has
// an empty reason, so an entry must go when its command changes state.
const std::map<QString, const char*> kGrantedButNotProvided = {
    {"plugin:webview|internal_toggle_devtools",
     "developer tools are reached only through the remote debugging port set at start-up"},
    {"plugin:webview|print", "a venue PC has no printing flow; the host links no print support"},
    {"plugin:window|create", kOneWebViewPerWindow},
    {"plugin:window|set_icon",
     "windows carry the application icon; the image family is not provided"},
    {"plugin:window|set_maximizable", kAlwaysOn},
    {"plugin:window|set_minimizable", kAlwaysOn},
    {"plugin:window|set_closable", kAlwaysOn},
    {"plugin:window|set_skip_taskbar", "Qt has no portable switch for the taskbar entry alone"},
    {"plugin:window|set_content_protected",
     "only some window systems can keep a window out of screen captures"},
    {"plugin:window|set_cursor_grab", "no page confines the pointer"},
    {"plugin:window|set_cursor_icon", "the page sets the pointer over its surface (CSS cursor)"},
    {"plugin:window|set_cursor_visible", "the page sets the pointer over its surface (CSS cursor)"},
};

// Only these two families are compared with the grants; "event" and "app" commands are not checked
// there.
const QStringList kFamilies = {"window", "webview"};

}  // namespace

// Compares the two tables in both directions, then checks the exceptions themselves. A new command
// in these families needs a grant, and a new grant needs a command or an entry in
// kGrantedButNotProvided.
TEST(ShellCommands, EveryGrantedWindowCommandIsProvidedOrListedWithItsReason) {
    const auto table = vexal::permissions::buildPermissionTable("norvik.bet");
    for (const QString& family : kFamilies) {
        const QStringList provided = shellTable().names(family);
        // With an empty list the loop over `provided` would pass without checking anything.
        ASSERT_FALSE(provided.isEmpty()) << family.toStdString();
        const QString prefix = "plugin:" + family + "|";
        for (const auto& [command, grants] : table.allowed) {
            if (!command.startsWith(prefix)) continue;
            // "plugin:window|close" has the prefix "plugin:window|", which leaves "close", the
            // form names() returns.
            const QString name = command.mid(prefix.size());
            EXPECT_TRUE(provided.contains(name) || kGrantedButNotProvided.count(command))
                << command.toStdString() << " is granted but the shell does not answer it";
        }
        // The other way round: a command nobody may call is dead code.
        for (const QString& name : provided)
            EXPECT_TRUE(table.allowed.count(prefix + name))
                << (prefix + name).toStdString() << " is never granted";
    }
    // The list stays true: each entry is granted and still not provided.
    for (const auto& [command, why] : kGrantedButNotProvided) {
        EXPECT_TRUE(table.allowed.count(command))
            << command.toStdString() << " is no longer granted";
        // "plugin:window|create" becomes "window" and "create"; the ASSERT below stops the test
        // before parts[1] could be read out of range.
        const QStringList parts = command.mid(QStringLiteral("plugin:").size()).split('|');
        ASSERT_EQ(parts.size(), 2) << command.toStdString();
        EXPECT_FALSE(shellTable().names(parts[0]).contains(parts[1]))
            << command.toStdString() << " is provided now";
        EXPECT_GT(std::strlen(why), 0u) << command.toStdString();
    }
}

TEST(ShellCommands, EachCommandIsInTheTableOnce) {
    for (const QString& family : shellTable().families()) {
        QStringList provided = shellTable().names(family);
        // removeDuplicates() returns how many entries it dropped, and edits the list in place,
        // hence the copy that is not const.
        EXPECT_EQ(provided.removeDuplicates(), 0) << family.toStdString();
    }
}

TEST(ShellCommands, EachFamilyIsInTheTable) {
    // List equality covers order as well, so adding, removing or reordering a family changes the
    // result.
    EXPECT_EQ(shellTable().families(),
              QStringList({QStringLiteral("window"), QStringLiteral("webview"),
                           QStringLiteral("event"), QStringLiteral("app")}));
}
