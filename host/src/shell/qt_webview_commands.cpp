/*
 * Adds the webview family to the command table, with handlers that answer through the responder of
 * the invocation. Creating a window first turns the arguments into WindowOptions and then opens
 * them through the registry, and a failure in either step rejects with its error text. The
 * handlers keep the registry by reference, so it must outlive the table, while the create handler
 * owns its rules.
 */
#include "shell/qt_webview_commands.h"

#include "shell/qt_command_kit.h"
#include "shell/qt_window.h"
#include "shell/window_options.h"

#include <QJsonArray>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

void createWebviewWindow(WindowRegistry& windows, const WebviewRules& rules,
                         const Invocation& inv) {
    const auto requested = requestedWindow(inv.command, inv.args, rules.origin, rules.defaultTitle);
    if (const auto* error = std::get_if<QString>(&requested)) {
        inv.responder->reject(*error);
        return;
    }
    const auto opened = windows.open(std::get<WindowOptions>(requested));
    if (const auto* error = std::get_if<QString>(&opened))
        inv.responder->reject(*error);
    else
        inv.responder->resolve(QJsonValue());
}

}  // namespace

void addWebviewCommands(CommandTable& table, WindowRegistry& windows, WebviewRules rules) {
    const QString family = u"webview"_s;
    table.add(family, u"create_webview_window"_s,
              [&windows, rules = std::move(rules)](const Invocation& inv) {
                  createWebviewWindow(windows, rules, inv);
              });
    table.add(family, u"get_all_webviews"_s, [&windows](const Invocation& inv) {
        inv.responder->resolve(QJsonArray::fromStringList(windows.labels()));
    });
    // Qt gives the size in device-independent pixels, so the ratio goes along to scale it: 800 by
    // 600 at 1.5 is 1200 by 900.
    table.add(family, u"webview_size"_s, query(windows, [](ShellWindow& w) -> QJsonValue {
                  return sizeJson(scaled(w.size(), w.devicePixelRatioF()));
              }));
    table.add(family, u"webview_position"_s,
              query(windows, [](ShellWindow&) -> QJsonValue { return pointJson(QPoint(0, 0)); }));
}

}  // namespace vexal::shell
