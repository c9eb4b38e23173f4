/*
 * Feeds parse_args lists of arguments without the program name and checks what comes back: a kind,
 * and with it either filled options or a line of error text. Options are read once the kind is
 * known to be Run, which is why those tests assert it first. The values tried include defaults,
 * the ends of ranges and values just past them, so a moved limit or a reworded message shows up
 * here.
 */
#include <gtest/gtest.h>

#include "options.h"

using namespace vexal::gs;

TEST(GameServerOptions, DefaultsMatchTheDemoSetUp) {
    const ParsedArgs p = parse_args({});
    ASSERT_EQ(p.kind, ParsedArgs::Kind::Run);
    EXPECT_EQ(p.options.host, "127.0.0.1");
    EXPECT_EQ(p.options.port, 3000);
    EXPECT_EQ(p.options.round_seconds, 240);
    EXPECT_FALSE(p.options.test_controls);
    // No cashier is an absent optional, not one with empty names, so callers must test it before
    // reading.
    EXPECT_FALSE(p.options.cashier.has_value());
}

TEST(GameServerOptions, ReadsEveryFlagInBothSpellings) {
    // A value may follow its flag as the next argument or be joined to it with '='; both forms are
    // mixed here in one command line, with the two switches that take no value at the end.
    const ParsedArgs p =
        parse_args({"--host", "0.0.0.0", "--port=3100", "--data", "/tmp/x", "--round-seconds", "2",
                    "--jackpot-chance=0.25", "--jackpot-step", "100", "--token-ttl", "60",
                    "--cashier", "ana:se:cre:to", "--threads", "4", "--test-controls", "--quiet"});
    ASSERT_EQ(p.kind, ParsedArgs::Kind::Run) << p.error;
    EXPECT_EQ(p.options.host, "0.0.0.0");
    EXPECT_EQ(p.options.port, 3100);
    EXPECT_EQ(p.options.data_dir, "/tmp/x");
    EXPECT_EQ(p.options.round_seconds, 2);
    EXPECT_DOUBLE_EQ(p.options.jackpot_chance, 0.25);
    EXPECT_EQ(p.options.jackpot_step, 100);
    EXPECT_EQ(p.options.token_ttl_seconds, 60);
    ASSERT_TRUE(p.options.cashier.has_value());
    EXPECT_EQ(p.options.cashier->username, "ana");
    // The split is at the first colon, so a password may hold colons but a user name cannot.
    EXPECT_EQ(p.options.cashier->password, "se:cre:to");
    EXPECT_EQ(p.options.threads, 4);
    EXPECT_TRUE(p.options.test_controls);
    EXPECT_TRUE(p.options.quiet);
}

TEST(GameServerOptions, RejectsBadValues) {
    // Each list breaks one rule: a number out of range, text that is no number, a fraction where
    // whole seconds are wanted (1.5 is refused, not cut to 1), a cashier with one half missing, a
    // flag without its value, an unknown flag, and a switch given a value.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--port", "70000"},
                                                                  {"--port", "x"},
                                                                  {"--round-seconds", "0"},
                                                                  {"--round-seconds", "1.5"},
                                                                  {"--jackpot-chance", "1.5"},
                                                                  {"--jackpot-chance", "abc"},
                                                                  {"--token-ttl", "0"},
                                                                  {"--cashier", "nopass"},
                                                                  {"--cashier", ":pw"},
                                                                  {"--cashier", "user:"},
                                                                  {"--port"},
                                                                  {"--frobnicate"},
                                                                  {"--quiet=yes"}}) {
        const ParsedArgs p = parse_args(args);
        EXPECT_EQ(p.kind, ParsedArgs::Kind::Error) << args.front();
        EXPECT_FALSE(p.error.empty());
    }
}

TEST(GameServerOptions, HelpAndVersion) {
    EXPECT_EQ(parse_args({"--help"}).kind, ParsedArgs::Kind::Help);
    EXPECT_EQ(parse_args({"-h"}).kind, ParsedArgs::Kind::Help);
    EXPECT_EQ(parse_args({"--version"}).kind, ParsedArgs::Kind::Version);
}

TEST(GameServerOptions, HelpDocumentsEveryFlag) {
    // This is a plain substring search: it shows that the flag's name appears in the text, not
    // that its meaning is explained.
    const std::string help = help_text("vexal-game-server");
    for (const char* flag : {"--host", "--port", "--data", "--round-seconds", "--jackpot-chance",
                             "--jackpot-step", "--token-ttl", "--cashier", "--threads",
                             "--test-controls", "--quiet", "--version", "--help"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

TEST(GameServerOptions, SaysWhatIsWrong) {
    // The value is looked for before the name is judged, so a lone --frobnicate is told it needs a
    // value and becomes an unknown flag once "x" follows. An empty value after '=' is not a
    // missing one and has its own message. "-1" after a flag is taken as its value although it
    // begins with a dash. In the last case the good --port does not hide the error in the flag
    // after it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--port", "70000"}, "--port must be 0..65535"},
        {{"--port"}, "--port needs a value"},
        {{"--frobnicate"}, "--frobnicate needs a value"},
        {{"--frobnicate", "x"}, "unknown flag: --frobnicate"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--test-controls=1"}, "--test-controls takes no value"},
        {{"--host="}, "--host needs a non-empty address"},
        {{"--data="}, "--data needs a folder"},
        {{"--round-seconds", "86401"},
         "--round-seconds must be a whole number of seconds, 1..86400"},
        {{"--jackpot-chance", "-0.1"}, "--jackpot-chance must be a probability 0..1"},
        {{"--jackpot-step", "-1"}, "--jackpot-step must be >= 0"},
        {{"--token-ttl", "31536001"}, "--token-ttl must be 1..31536000 seconds"},
        {{"--cashier", "nopass"}, "--cashier must be USER:PASSWORD with both parts non-empty"},
        {{"--threads", "1025"}, "--threads must be 1..1024"},
        {{"--sign-in-burst", "0"}, "--sign-in-burst must be 1..1000000"},
        {{"--sign-in-per-minute", "1000001"}, "--sign-in-per-minute must be 1..1000000"},
        {{"--port", "80", "--threads", "x"}, "--threads must be 1..1024"},
    };
    for (const auto& [args, message] : cases) {
        const ParsedArgs p = parse_args(args);
        EXPECT_EQ(p.kind, ParsedArgs::Kind::Error) << args.front();
        EXPECT_EQ(p.error, message) << args.front();
    }
}

TEST(GameServerOptions, TakesTheEdgesOfEachRange) {
    // Limits are inclusive at both ends: port 0 and a step of 0 are accepted, and so are a full
    // day of 86400 seconds and a token life of 31536000 seconds, which is 365 days. The two
    // sign-in flags show one end each.
    const ParsedArgs p =
        parse_args({"--port", "0", "--round-seconds", "86400", "--jackpot-chance", "1",
                    "--jackpot-step", "0", "--token-ttl", "31536000", "--threads", "1024",
                    "--sign-in-burst", "1000000", "--sign-in-per-minute", "1"});
    ASSERT_EQ(p.kind, ParsedArgs::Kind::Run) << p.error;
    EXPECT_EQ(p.options.port, 0);
    EXPECT_EQ(p.options.round_seconds, 86400);
    EXPECT_DOUBLE_EQ(p.options.jackpot_chance, 1.0);
    EXPECT_EQ(p.options.token_ttl_seconds, 31536000);
    EXPECT_EQ(p.options.threads, 1024);
    EXPECT_EQ(p.options.sign_in_burst, 1000000);
    EXPECT_EQ(p.options.sign_in_per_minute, 1);
}
