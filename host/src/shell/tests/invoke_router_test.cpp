/*
 * Sends calls through an `InvokeRouter` built on the real permission table and checks both the
 * answer and which handler ran. Names of the form `plugin:family|command` must be granted to the
 * calling window and come from a local page before a family handler or plugin sees them. Other
 * names go to the application handler without that check. Handlers record what reaches them, so a
 * refusal can be told from a handler's own failure.
 */
#include "shell/invoke_router.h"
#include "shell/once_responder.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace vexal;
using namespace vexal::shell;

namespace {

// `answered` is kept apart from `ok`, so that a call nobody answered does not look like a refused
// one.
struct Outcome {
    bool answered = false;
    bool ok = false;
    QJsonValue value;
};

// Answers every command with the same text and notes the command and the number of grants passed
// along, which shows what the router hands to a plugin.
class RecordingPlugin : public Plugin {
public:
    QString family() const override { return "store"; }
    void setup(const AppContext&, ShellServices&) override {}
    void handle(const QString& command, const Invocation& inv,
                const std::vector<const permissions::Grant*>& grants) override {
        calls.push_back(command);
        grantCount = grants.size();
        inv.responder->resolve("from plugin");
    }
    std::vector<QString> calls;
    std::size_t grantCount = 0;
};

class InvokeRouterTest : public ::testing::Test {
protected:
    InvokeRouterTest() : table(permissions::buildPermissionTable("norvik.bet")), router(table) {
        // The return value says whether the command was known. True means the handler has taken
        // care of the answer; false makes the router answer "not found".
        router.setAppHandler([this](const Invocation& inv) {
            appCalls.push_back(inv.command);
            if (inv.command == "get_time_offset") {
                inv.responder->resolve(12);
                return true;
            }
            // An exception must not escape `route`: the caller gets its message as the error text.
            if (inv.command == "throws") throw std::runtime_error("broken command");
            return false;
        });
        // Receives the bare command, such as `minimize`, without the `plugin:window|` prefix. The
        // window label is recorded with it, giving entries like `minimize@main`.
        router.addFamily("window", [this](const QString& command, const Invocation& inv) {
            if (command != "minimize" && command != "close") return false;
            windowCalls.push_back(command + "@" + inv.windowLabel);
            inv.responder->resolve(QJsonValue());
            return true;
        });
        router.addPlugin(&store);
    }

    Outcome call(const QString& command, const QString& window, bool local = true) {
        Outcome out;
        // The callback writes to a local variable by reference, so a handler must not keep the
        // responder and answer after `call` has returned.
        auto responder = std::make_shared<OnceResponder>(
            [&out](bool ok, const QJsonValue& v) {
                out = {true, ok, v};
            },
            "unanswered");
        router.route(Invocation{command, {}, window, responder}, local);
        // Drops this function's reference before `out` is returned, so whatever the responder does
        // when it is released is already in the result.
        responder.reset();
        return out;
    }

    // Declared before `router`, because members are initialized in this order and the router is
    // constructed from the table.
    permissions::PermissionTable table;
    InvokeRouter router;
    RecordingPlugin store;
    std::vector<QString> appCalls, windowCalls;
};

}  // namespace

TEST_F(InvokeRouterTest, AnswersEveryCallOnceByItsRoute) {
    const struct {
        const char* command;
        const char* window;
        // False stands for a foreign page. It costs the call its table grants but makes no
        // difference to application commands, as the `get_time_offset` case from `monitor_1`
        // shows.
        bool local;
        bool ok;
        QJsonValue value;
    } cases[] = {
        // The main window's grants.
        {"plugin:window|minimize", "main", true, true, QJsonValue()},
        // A display window may close but not minimize.
        {"plugin:window|close", "screen_1_VUZA4ZUV_01J", true, true, QJsonValue()},
        {"plugin:window|minimize", "screen_1_VUZA4ZUV_01J", true, false,
         "Command plugin:window|minimize not allowed by ACL"},
        {"plugin:webview|create_webview_window", "monitor_1", true, false,
         "Command plugin:webview|create_webview_window not allowed by ACL"},
        // Nobody may call what the table does not grant, whether it exists or not.
        {"plugin:window|destroy", "main", true, false,
         "Command plugin:window|destroy not allowed by ACL"},
        {"plugin:nothing|here", "main", true, false,
         "Command plugin:nothing|here not allowed by ACL"},
        // A foreign page in the main window gets nothing of the table.
        {"plugin:window|minimize", "main", false, false,
         "Command plugin:window|minimize not allowed by ACL"},
        {"plugin:store|get", "main", false, false, "Command plugin:store|get not allowed by ACL"},
        // Granted, but the family does not know it (this test's family knows minimize and close).
        {"plugin:window|title", "main", true, false, "command plugin:window|title not found"},
        // Plugins get their commands.
        {"plugin:store|get", "screen_2_VUZA4ZUV_01K", true, true, "from plugin"},
        // Application commands are not in the table.
        {"get_time_offset", "screen_1_VUZA4ZUV_01J", true, true, 12},
        {"get_time_offset", "monitor_1", false, true, 12},
        {"Get_Time_Offset", "main", true, false, "command Get_Time_Offset not found"},
        {"throws", "main", true, false, "broken command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + c.window);
        const Outcome out = call(c.command, c.window, c.local);
        EXPECT_TRUE(out.answered);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.value, c.value);
    }
}

// The first two calls are refused for different reasons, a missing grant and a foreign page. The
// same kinds of call from a local main window then go through, which proves that the empty lists
// were not due to handlers that are never called.
TEST_F(InvokeRouterTest, RefusedCallsNeverReachTheirHandler) {
    call("plugin:window|minimize", "screen_1_X_Y");
    call("plugin:store|get", "main", false);
    EXPECT_TRUE(windowCalls.empty());
    EXPECT_TRUE(store.calls.empty());

    call("plugin:window|minimize", "main");
    call("plugin:store|set", "main");
    EXPECT_EQ(windowCalls, std::vector<QString>{"minimize@main"});
    EXPECT_EQ(store.calls, std::vector<QString>{"set"});
    // The main window holds both grants for the store.
    EXPECT_EQ(store.grantCount, 2u);
    // Service commands are not offered to the application handler, whether refused or handled.
    EXPECT_TRUE(appCalls.empty());
}

TEST(ServiceCommandNames, SplitIntoFamilyAndCommand) {
    const auto p = parseServiceCommand("plugin:webview|create_webview_window");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->family, "webview");
    EXPECT_EQ(p->command, "create_webview_window");
    // Prefix, separator and both parts are required. `plugin:|close` has an empty family and
    // `plugin:window|` an empty command, so neither parses.
    for (const char* bad :
         {"get_time_offset", "plugin:", "plugin:window", "plugin:|close", "plugin:window|"})
        EXPECT_EQ(parseServiceCommand(bad), std::nullopt) << bad;
}
