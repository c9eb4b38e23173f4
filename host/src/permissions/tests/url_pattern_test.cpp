// The pattern matcher on its own, with patterns other than the table's two.
#include "permissions/url_pattern.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace vexal::permissions {
namespace {

struct PatternCase {
    const char* pattern;
    const char* url;
    bool matches;
};

void expectCases(const std::vector<PatternCase>& cases) {
    for (const PatternCase& c : cases) {
        EXPECT_EQ(urlPatternMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.url)),
                  c.matches)
            << "pattern \"" << c.pattern << "\" url \"" << c.url << "\"";
    }
}

TEST(UrlPattern, ComparesParsedParts) {
    expectCases({
        // Path is a glob over the whole path; search and hash are free.
        {"https://api.example.org/games/*", "https://api.example.org/games/1?x=2#h", true},
        {"https://api.example.org/games/*", "https://api.example.org/gamesx", false},
        {"https://api.example.org/games", "https://api.example.org/games?x", true},
        {"https://api.example.org/games", "https://api.example.org/games/", false},
        {"https://api.example.org/", "https://api.example.org", true},
        // Path letter case matters, host and scheme letter case does not.
        {"https://api.example.org/Games", "https://api.example.org/games", false},
        {"HTTPS://API.Example.ORG/*", "https://api.example.org/x", true},
        // Ports: explicit ones must be equal; a scheme's default port is no port.
        {"https://api.example.org:8443/*", "https://api.example.org:8443/x", true},
        {"https://api.example.org:8443/*", "https://api.example.org/x", false},
        {"https://api.example.org:443/*", "https://api.example.org/x", true},
        {"http://api.example.org/*", "http://api.example.org:80/x", true},
        {"http://api.example.org/*", "http://api.example.org:0080/x", true},
        {"http://api.example.org/*", "http://api.example.org:443/x", false},
        {"http://api.example.org:3000/*", "http://api.example.org:03000/x", true},
        // IPv6 literals compare as written (lower case).
        {"http://[::1]:3000/*", "http://[::1]:3000/x", true},
        {"http://[::1]:3000/*", "http://[::2]:3000/x", false},
        {"http://[::1]:3000/*", "http://[::1]/x", false},
        // Host wildcard spans any number of labels but needs one.
        {"https://*.example.org/*", "https://a.b.c.example.org/", true},
        {"https://*.example.org/*", "https://example.org/", false},
        {"https://*/*", "https://anything.test/", true},
    });
}

TEST(UrlPattern, UnsupportedPatternSyntaxMatchesNothing) {
    expectCases({
        {"https://:sub.example.org/*", "https://a.example.org/x", false},
        {"https://api.example.org/:id", "https://api.example.org/x", false},
        {"https://api.example.org/(.*)", "https://api.example.org/x", false},
        {"https://api.example.org/{x}?", "https://api.example.org/x", false},
        {"https://api.example.org/*?q=1", "https://api.example.org/x?q=1", false},
        {"https://user@api.example.org/*", "https://api.example.org/x", false},
        {"https://user@api.example.org/*", "https://user@api.example.org/x", false},
        {"api.example.org/*", "https://api.example.org/x", false},
        {"", "", false},
    });
}

}  // namespace
}  // namespace vexal::permissions
