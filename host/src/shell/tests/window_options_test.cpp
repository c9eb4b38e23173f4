#include "shell/window_options.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

using namespace vexal::shell;

namespace {

// `json` is the command's whole argument object, with "options" inside it. Text that does not
// parse becomes an empty object without an error, so a typing mistake in a test's literal looks
// like a request with no options and would be refused for that reason.
std::variant<WindowOptions, QString> parse(const char* json) {
    return requestedWindow("plugin:webview|create_webview_window",
                           QJsonDocument::fromJson(json).object(), vexal::config::PageOrigin(),
                           "Norvik Vexal");
}

}  // namespace

TEST(RequestedWindow, ReadsTheDisplayWindowOptions) {
    const auto r =
        parse(R"({"options":{"label":"screen_2_VUZA4ZUV_01J","url":"/keno/variant_one.html",
        "x":1920,"y":0,"width":1280,"height":1024,"decorations":false,"fullscreen":true,"focus":true}})");
    // The message is evaluated only when the check fails, that is when `r` holds the refusal text,
    // so `std::get<QString>` does not throw on the good path.
    ASSERT_TRUE(std::holds_alternative<WindowOptions>(r)) << std::get<QString>(r).toStdString();
    const auto& w = std::get<WindowOptions>(r);
    EXPECT_EQ(w.label, "screen_2_VUZA4ZUV_01J");
    EXPECT_EQ(w.url, QUrl("vexal://localhost/keno/variant_one.html"));
    EXPECT_EQ(w.physicalPosition, QPoint(1920, 0));
    EXPECT_EQ(w.physicalSize, QSize(1280, 1024));
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.fullscreen);
    EXPECT_TRUE(w.focus);
    EXPECT_FALSE(w.alwaysOnTop);
    // The request names no title; this is the fallback that `parse` passes as the last argument.
    EXPECT_EQ(w.title, "Norvik Vexal");
    EXPECT_EQ(w.background, Background::Black);  // black, not a white flash, until the page paints
}

// Position and size count as pairs: half of a pair is accepted but leaves the whole pair unset.
// The query of the page's address must survive being resolved against the origin.
TEST(RequestedWindow, LeavesUnsetOptionsAtTheShellsDefaults) {
    const auto r = parse(R"({"options":{"label":"monitor_1","url":"/screens/monitor.html?index=1",
        "x":0,"width":1920,"alwaysOnTop":true,"fullscreen":true}})");
    ASSERT_TRUE(std::holds_alternative<WindowOptions>(r));
    const auto& w = std::get<WindowOptions>(r);
    EXPECT_EQ(w.url.query(), "index=1");
    EXPECT_EQ(w.physicalPosition, std::nullopt);  // x without y
    EXPECT_EQ(w.physicalSize, std::nullopt);      // width without height
    EXPECT_TRUE(w.decorations);
    EXPECT_TRUE(w.focus);
    EXPECT_TRUE(w.alwaysOnTop);
}

// In turn: no options, options that are no object, a missing label, an empty one, a label and an
// address that are not text, and a width of zero. A missing address is no reason for refusal, as
// the `placed` request further down shows. The refusals name different arguments, so only the
// command's name is looked for.
TEST(RequestedWindow, RefusesMalformedOptions) {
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

// The main window of this build's configuration, as the shell opens it at start-up.
TEST(ConfiguredWindow, TheMainWindowOfTheConfiguration) {
    const vexal::config::AppConfig config = vexal::config::makeAppConfig();
    ASSERT_EQ(config.windows.size(), 1u);
    const WindowOptions w = configuredWindow(config.windows.front(), vexal::config::PageOrigin());
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, QUrl("vexal://localhost/"));
    EXPECT_EQ(w.title, "Norvik Vexal");
    EXPECT_EQ(w.defaultLogicalSize, QSize(500, 600));
    EXPECT_EQ(w.physicalPosition, std::nullopt);  // centred on the primary screen
    EXPECT_EQ(w.physicalSize, std::nullopt);
    EXPECT_FALSE(w.decorations);
    EXPECT_EQ(w.background, Background::Transparent);
    EXPECT_TRUE(w.resizable);
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.focus);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.alwaysOnTop);
}

// Most settings are the reverse of the main window's, so one that is not carried over shows up.
// The size becomes the logical default size and not a size in device pixels. A window that is not
// transparent gets the default background here, while one requested by a page starts black.
TEST(ConfiguredWindow, TakesEachSettingTheShellReads) {
    vexal::config::WindowConfig c;
    c.label = "other";
    c.page = "screens/monitor.html?index=2";
    c.title = "Other";
    c.size = {1024, 768};
    c.decorations = true;
    c.transparent = false;
    c.resizable = false;
    c.fullscreen = true;
    c.maximized = true;
    c.visible = false;
    c.focus = false;
    c.alwaysOnTop = true;
    const WindowOptions w =
        configuredWindow(c, vexal::config::PageOrigin(QUrl("http://localhost:1430")));
    EXPECT_EQ(w.label, "other");
    EXPECT_EQ(w.url, QUrl("http://localhost:1430/screens/monitor.html?index=2"));
    EXPECT_EQ(w.title, "Other");
    EXPECT_EQ(w.defaultLogicalSize, QSize(1024, 768));
    EXPECT_TRUE(w.decorations);
    EXPECT_EQ(w.background, Background::Default);
    EXPECT_FALSE(w.resizable);
    EXPECT_TRUE(w.fullscreen && w.maximized && w.alwaysOnTop);
    EXPECT_FALSE(w.visible || w.focus);
}

// What a page may give for the place and size of a new window: whole device pixels in range;
// negative positions are monitors left of or above the primary one.
TEST(RequestedWindow, PositionAndSizeAreWholePixelsInRange) {
    // `numbers` is a piece of JSON text, not parsed values, so that forms such as 1e300, null or
    // "0" reach the parser exactly as a page could write them.
    struct Case {
        const char* numbers;
        const char* refusedKey;  // nullptr: accepted
    };
    // Positions run from -65536 to 65536 and sizes from 1 to 65536, so 65537 is the first position
    // refused. Null counts as not given. The values 2147483648 (2^31) and 4294967296 (2^32) do not
    // fit a 32-bit integer; cut to 32 bits, the second would become 0. A whole size below 1 is
    // refused under the joint name "options.width/height", other bad numbers under their own key.
    const Case cases[] = {
        {R"("x":-1280,"y":-1024,"width":1280,"height":1024)", nullptr},
        {R"("x":65536,"y":-65536,"width":65536,"height":1)", nullptr},
        {R"("x":null,"y":0,"width":null,"height":null)", nullptr},
        {R"("x":1e10,"y":0)", "options.x"},
        {R"("x":0,"y":-1e300)", "options.y"},
        {R"("x":2147483648,"y":0)", "options.x"},
        {R"("x":65537,"y":0)", "options.x"},
        {R"("x":0.5,"y":0)", "options.x"},
        {R"("x":"0","y":0)", "options.x"},
        {R"("x":true,"y":0)", "options.x"},
        {R"("x":[1],"y":0)", "options.x"},
        {R"("width":1e300,"height":10)", "options.width"},
        {R"("width":10,"height":1920.25)", "options.height"},
        {R"("width":4294967296,"height":10)", "options.width"},
        {R"("width":-1,"height":10)", "options.width/height"},
        {R"("width":10,"height":0)", "options.width/height"},
        // A lone number that is out of range is refused too, though a lone one is not used.
        {R"("x":1e20)", "options.x"},
        {R"("height":-1e20)", "options.height"},
    };
    for (const Case& c : cases) {
        // The piece is pasted in after the address and the two braces close "options" and the
        // outer object: `"x":65537,"y":0` ends up beside the label and the url.
        const std::string json =
            std::string(R"({"options":{"label":"screen_1","url":"/keno/variant_one.html",)") +
            c.numbers + "}}";
        const auto r = parse(json.c_str());
        if (!c.refusedKey) {
            EXPECT_TRUE(std::holds_alternative<WindowOptions>(r)) << c.numbers;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<QString>(r)) << c.numbers;
        // Compares the start of the refusal, which names the argument and the command, and leaves
        // the wording of the reason open.
        EXPECT_TRUE(std::get<QString>(r).startsWith(
            QString("argument \"%1\" of command \"plugin:webview|create_webview_window\"")
                .arg(c.refusedKey)))
            << c.numbers << ": " << std::get<QString>(r).toStdString();
    }
    const auto placed = std::get<WindowOptions>(
        parse(R"({"options":{"label":"a","x":-1280,"y":-1024,"width":1280,"height":1024}})"));
    EXPECT_EQ(placed.physicalPosition, QPoint(-1280, -1024));
    EXPECT_EQ(placed.physicalSize, QSize(1280, 1024));
}

// A window opens on the application's own pages only, however the address is written.
TEST(RequestedWindow, OpensOnlyPagesOfTheApplicationsOrigin) {
    struct Case {
        const char* url;
        // Null has the opposite meaning to `refusedKey` in the test above: there it marks an
        // accepted case, here a refused one.
        const char* opens;  // the page it opens on, nullptr when refused
    };
    const Case cases[] = {
        {"/keno/variant_one.html", "vexal://localhost/keno/variant_one.html"},
        {"screens/monitor.html?index=2", "vexal://localhost/screens/monitor.html?index=2"},
        {"vexal://localhost/", "vexal://localhost/"},
        {"https://evil.example/", nullptr},
        {"//evil.example/x", nullptr},
        {"http://localhost:3000/", nullptr},
        {"http://localhost:1430/", nullptr},
        {"file:///etc/passwd", nullptr},
        {"data:text/html,<script>1</script>", nullptr},
        {"javascript:alert(1)", nullptr},
        {"about:blank", nullptr},
        {"vexal://evil/", nullptr},
        {"vexal://localhost:99/", nullptr},
    };
    for (const Case& c : cases) {
        // Built as an object and not as text, so no address needs escaping for JSON.
        QJsonObject options{{"label", "screen_1"}, {"url", c.url}};
        const auto r = requestedWindow("plugin:webview|create_webview_window",
                                       QJsonObject{{"options", options}},
                                       vexal::config::PageOrigin(), "Norvik Vexal");
        if (c.opens) {
            ASSERT_TRUE(std::holds_alternative<WindowOptions>(r)) << c.url;
            EXPECT_EQ(std::get<WindowOptions>(r).url, QUrl(c.opens)) << c.url;
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(r)) << c.url;
            EXPECT_TRUE(std::get<QString>(r).startsWith(
                "argument \"options.url\" of command \"plugin:webview|create_webview_window\""))
                << c.url;
        }
    }
}
