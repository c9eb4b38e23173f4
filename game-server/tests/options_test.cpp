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
    EXPECT_FALSE(p.options.cashier.has_value());
}

TEST(GameServerOptions, ReadsEveryFlagInBothSpellings) {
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
    EXPECT_EQ(p.options.cashier->password, "se:cre:to");
    EXPECT_EQ(p.options.threads, 4);
    EXPECT_TRUE(p.options.test_controls);
    EXPECT_TRUE(p.options.quiet);
}

TEST(GameServerOptions, RejectsBadValues) {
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
    const std::string help = help_text("vexal-game-server");
    for (const char* flag : {"--host", "--port", "--data", "--round-seconds", "--jackpot-chance",
                             "--jackpot-step", "--token-ttl", "--cashier", "--threads",
                             "--test-controls", "--quiet", "--version", "--help"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}
