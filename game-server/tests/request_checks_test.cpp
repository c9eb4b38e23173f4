/*
 * Exercises the checks on text that comes from requests, namely ids, UTF-8, user names and
 * passwords, and log_text, which turns such text into printable form. The checks answer yes or no
 * and are tried on both sides of their limits. Failure messages of rejected samples go through
 * log_text too, so control bytes do not reach the test output.
 */
#include <gtest/gtest.h>

#include "log.h"
#include "request_checks.h"

using namespace vexal::gs;

TEST(GameServerRequestChecks, IdsAreShortAndPlain) {
    for (const std::string& ok :
         std::vector<std::string>{"a", "0f3a9c", "no-such-game", "A_b-9", std::string(64, 'a')})
        EXPECT_TRUE(is_valid_id(ok)) << ok;
    // The explicit length of 3 keeps the NUL and the b after it; built from the bare literal, the
    // string would end at "a" and be a valid id. Ids are narrower than UTF-8 text: a well-formed
    // accented letter is refused as well.
    for (const std::string& bad : std::vector<std::string>{
             std::string(), std::string(65, 'a'), std::string("a\0b", 3), std::string("\xff"),
             std::string("\xc0\xaf"), std::string("caf\xc3\xa9"), std::string("a b"),
             std::string("a/b"), std::string(".."), std::string("a%00"), std::string("a\r\nb"),
             std::string("<script>"), std::string("1;DROP TABLE games")})
        EXPECT_FALSE(is_valid_id(bad)) << log_text(bad);
}

TEST(GameServerRequestChecks, Utf8IsCheckedStrictly) {
    // One sample for each sequence length from one to four bytes, and the empty string, which is
    // valid.
    for (const std::string& ok :
         std::vector<std::string>{std::string(), std::string("cajero"), std::string("caf\xc3\xa9"),
                                  std::string("\xe2\x82\xac"), std::string("\xf0\x9f\x8e\xb1")})
        EXPECT_TRUE(is_valid_utf8(ok)) << log_text(ok);
    for (const std::string& bad : std::vector<std::string>{
             std::string("\xff"),              // never in UTF-8
             std::string("\xc3"),              // cut short
             std::string("\xc0\xaf"),          // overlong '/'
             std::string("\xe0\x80\xaf"),      // overlong '/', three bytes
             std::string("\xed\xa0\x80"),      // a surrogate
             std::string("\xf4\x90\x80\x80"),  // past U+10FFFF
             std::string("\x80"),              // a lone continuation byte
             std::string("a\xe2\x82"),         // cut short at the end
         })
        EXPECT_FALSE(is_valid_utf8(bad)) << log_text(bad);
}

TEST(GameServerRequestChecks, SignInFields) {
    // Empty passes this check, so it does not stand for "a name was given".
    EXPECT_TRUE(is_valid_username(""));
    EXPECT_TRUE(is_valid_username("cajero"));
    // The literal is split because a hex escape takes as many hex digits as follow: without the
    // break, the last "a" would join \xad into one escape too large for a char.
    EXPECT_TRUE(
        is_valid_username("Jos\xc3\xa9 Mar\xc3\xad"
                          "a"));
    EXPECT_TRUE(is_valid_username(std::string(128, 'u')));
    // 128 passes and 129 does not. Control characters, DEL included, are refused even though they
    // are valid UTF-8.
    for (const std::string& bad : std::vector<std::string>{
             std::string(129, 'u'), std::string("caj\0ero", 7), std::string("cajero\r\nadmin"),
             std::string("\x1b[31mred"), std::string("a\x7f"), std::string("\xff\xfe")})
        EXPECT_FALSE(is_valid_username(bad)) << log_text(bad);

    EXPECT_TRUE(is_valid_password("vexal-demo"));
    EXPECT_TRUE(is_valid_password("con espacios y \xc3\xb1"));
    // Passwords have a longer limit, 1024, and may hold spaces and accented letters.
    EXPECT_TRUE(is_valid_password(std::string(1024, 'p')));
    EXPECT_FALSE(is_valid_password(std::string(1025, 'p')));
    EXPECT_FALSE(is_valid_password(std::string("a\0b", 3)));
    EXPECT_FALSE(is_valid_password("\xc0\xaf"));
}

TEST(GameServerRequestChecks, LogTextCarriesNoRawBytes) {
    struct Case {
        std::string raw;
        std::string logged;
    };
    // Bytes outside printable ASCII become \x and two hex digits, so a line break cannot start a
    // new log line. Long text is cut to 80 characters followed by its full length.
    const std::vector<Case> cases = {
        {"/games", "/games"},
        {"/a\r\nFAKE LOG LINE", "/a\\x0d\\x0aFAKE LOG LINE"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"caf\xc3\xa9", "caf\\xc3\\xa9"},
        {"back\\x0a", "back\\\\x0a"},  // a written escape stays told apart from a real byte
        {std::string(100, 'z'), std::string(80, 'z') + "…(100 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_text(c.raw), c.logged);
    // Each possible byte on its own must come out as printable ASCII. One byte is too short to be
    // cut, so the non-ASCII ellipsis does not occur here.
    for (int b = 0; b < 256; ++b) {
        const std::string out = log_text(std::string(1, static_cast<char>(b)));
        for (unsigned char ch : out) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "byte " << b;
    }
}
