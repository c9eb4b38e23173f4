/*
 * Checks parseWindowRequest by giving it JSON text and looking at which alternative of the
 * returned variant comes back. Every test goes through one helper that fixes the command name, the
 * page origin and the default title, so the expected addresses and titles follow from those
 * constants. Covered are a full request, one with gaps that fall back to defaults, and a series of
 * malformed ones.
 */
#include "shell/window_request.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vexal::shell;

namespace {

// Text that is not a JSON object becomes an empty object here, so a typo in a test's JSON shows up
// as the error for missing options.
std::variant<WindowRequest, QString> parse(const char* json) {
    const PageOrigin origin(QUrl("vexal://localhost/"));
    return parseWindowRequest("plugin:webview|create_webview_window",
                              QJsonDocument::fromJson(json).object(), origin, "Norvik Vexal");
}

}  // namespace

TEST(WindowRequest, ReadsTheDisplayWindowOptions) {
    const auto r = parse(R"({"options":{"label":"screen_2_VUZA4ZUV_01J","url":"/keno/variant_one.html",
        "x":1920,"y":0,"width":1280,"height":1024,"decorations":false,"fullscreen":true,"focus":true}})");
    // Stops the test on an error result, because std::get below would throw; the streamed error
    // text is read only when the assertion fails.
    ASSERT_TRUE(std::holds_alternative<WindowRequest>(r)) << std::get<QString>(r).toStdString();
    const auto& w = std::get<WindowRequest>(r);
    EXPECT_EQ(w.label, "screen_2_VUZA4ZUV_01J");
    EXPECT_EQ(w.url, QUrl("vexal://localhost/keno/variant_one.html"));
    EXPECT_EQ(w.position, QPoint(1920, 0));
    EXPECT_EQ(w.size, QSize(1280, 1024));
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.fullscreen);
    EXPECT_TRUE(w.focus);
    EXPECT_FALSE(w.alwaysOnTop);
    EXPECT_EQ(w.title, "Norvik Vexal");
}

TEST(WindowRequest, LeavesUnsetOptionsAtTheShellsDefaults) {
    const auto r = parse(R"({"options":{"label":"monitor_1","url":"/screens/monitor.html?index=1",
        "x":0,"width":1920,"alwaysOnTop":true,"fullscreen":true}})");
    ASSERT_TRUE(std::holds_alternative<WindowRequest>(r));
    const auto& w = std::get<WindowRequest>(r);
    EXPECT_EQ(w.url.query(), "index=1");
    EXPECT_EQ(w.position, std::nullopt);  // x without y
    EXPECT_EQ(w.size, std::nullopt);      // width without height
    EXPECT_TRUE(w.decorations);
    EXPECT_TRUE(w.focus);
    EXPECT_TRUE(w.alwaysOnTop);
}

TEST(WindowRequest, RefusesMalformedOptions) {
    // The last entry gives both numbers on purpose: a lone width of 0 would be ignored and the
    // request accepted.
    for (const char* json : {
             R"({})",
             R"({"options":"x"})",
             R"({"options":{"url":"/"}})",
             R"({"options":{"label":"","url":"/"}})",
             R"({"options":{"label":7}})",
             R"({"options":{"label":"a","url":5}})",
             R"({"options":{"label":"a","width":0,"height":10}})",
         }) {
        const auto r = parse(json);
        ASSERT_TRUE(std::holds_alternative<QString>(r)) << json;
        EXPECT_TRUE(std::get<QString>(r).contains("create_webview_window")) << json;
    }
}
