/*
 * Builds the permission table from fixed command lists and two run-time values, the API domain and
 * the loopback host. Commands open to every window get two grants, those kept for the main window
 * get one, and the HTTP commands get two that also carry scope numbers. The denied map stays
 * empty, so a service command is refused here only because no allowing grant covers it.
 */
#include "permissions/permissions.h"

#include <vector>

namespace vexal::permissions {
namespace {

// A family may appear in both lists below, as "window" and "webview" do, with different commands
// in each.
struct Family {
    const char* family;
    // The lists are filled during static initialisation, so no other file's static initialiser may
    // build the table.
    std::vector<const char*> commands;
};

// Granted to every window (the all-windows grant first, then the main-window grant).
const std::vector<Family> kEveryWindow = {
    {"app", {"identifier", "name", "version", "shell_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "is_checked",
      "set_checked",
      "set_accelerator",
      "set_icon",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window",
     {"get_all_windows",
      "available_monitors",
      "current_monitor",
      "primary_monitor",
      "monitor_from_point",
      "cursor_position",
      "scale_factor",
      "inner_position",
      "outer_position",
      "inner_size",
      "outer_size",
      "title",
      "theme",
      "is_fullscreen",
      "is_minimized",
      "is_maximized",
      "is_focused",
      "is_decorated",
      "is_resizable",
      "is_maximizable",
      "is_minimizable",
      "is_closable",
      "is_visible",
      "is_enabled",
      "is_always_on_top",
      "internal_toggle_maximize",
      "close"}},
    {"store",
     {"load", "get_store", "get", "set", "has", "delete", "clear", "reset", "keys", "values",
      "entries", "length", "reload", "save"}},
};

// Granted to the main window only.
const std::vector<Family> kMainWindowOnly = {
    {"webview", {"create_webview_window", "print"}},
    {"window",
     {"create", "center", "show", "hide", "maximize", "unmaximize", "minimize", "unminimize",
      "set_focus", "request_user_attention", "start_dragging", "set_title", "set_icon", "set_size",
      "set_min_size", "set_max_size", "set_position", "set_fullscreen", "set_resizable",
      "set_maximizable", "set_minimizable", "set_closable", "set_decorations", "set_always_on_top",
      "set_skip_taskbar", "set_content_protected", "set_ignore_cursor_events", "set_cursor_grab",
      "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
      // A small picture of a display window's content for the console's screen panel. Only
      // the console may look at other windows: a display window is refused.
      "capture_preview"}},
    {"updater", {"check", "download", "install", "download_and_install"}},
};

// The HTTP commands in scope-number order: the all-windows grant uses 1-4, the main-window
// grant 5-8.
const std::vector<const char*> kHttpCommands = {"fetch", "fetch_cancel", "fetch_read_body",
                                                "fetch_send"};

// Two scopes for each of the four HTTP commands. Adding an HTTP command means raising this by two,
// or the highest numbers would have no scope and their grants would allow no URL.
constexpr int kScopeCount = 8;

// The result is the exact key that check() looks up: "store" and "get" give "plugin:store|get".
QString commandName(const char* family, const char* command) {
    return QStringLiteral("plugin:") + QLatin1String(family) + u'|' + QLatin1String(command);
}

// The "*" pattern covers the main window too, so a call from there is covered by this grant and by
// the main-window one. The web-view list is empty, which leaves the window label to decide.
Grant allWindowsGrant(std::optional<int> scope = std::nullopt) {
    return Grant{{QStringLiteral("*")}, {}, true, scope, QStringLiteral("all-windows")};
}

Grant mainWindowGrant(std::optional<int> scope = std::nullopt) {
    return Grant{{mainWindowLabel()}, {}, true, scope, QStringLiteral("main-window")};
}

}  // namespace

PermissionTable buildPermissionTable(const QString& apiDomain, const QString& loopbackHost) {
    PermissionTable table;
    for (const auto& [family, commands] : kEveryWindow) {
        for (const char* command : commands)
            table.allowed[commandName(family, command)] = {allWindowsGrant(), mainWindowGrant()};
    }
    // Assignment replaces an earlier entry, so a command named in both lists would end up with the
    // main-window grant alone and be closed to the other windows.
    for (const auto& [family, commands] : kMainWindowOnly) {
        for (const char* command : commands)
            table.allowed[commandName(family, command)] = {mainWindowGrant()};
    }

    // With four commands the offset is 4: "fetch" gets scopes 1 and 5, "fetch_send" gets 4 and 8.
    // The order of kHttpCommands therefore fixes the numbers.
    const int mainOffset = static_cast<int>(kHttpCommands.size());
    int scope = 1;
    for (const char* command : kHttpCommands) {
        table.allowed[commandName("http", command)] = {allWindowsGrant(scope),
                                                       mainWindowGrant(scope + mainOffset)};
        ++scope;
    }

    // The first list allows and the empty second one denies nothing. Plain http is limited to port
    // 3000 of the loopback host, and the other entry takes https only.
    const Scope httpScope{
        {ScopeEntry{QStringLiteral("http://") + loopbackHost + QStringLiteral(":3000/*")},
         ScopeEntry{QStringLiteral("https://*.") + apiDomain + QStringLiteral("/*")}},
        {}};
    // Each number gets its own copy of the same scope, so one could be narrowed without touching
    // the others. A call from the main window is checked against both of its scopes together, so
    // narrowing the allow list of just one would not restrict it.
    for (int number = 1; number <= kScopeCount; ++number) table.scopes[number] = httpScope;
    return table;
}

}  // namespace vexal::permissions
