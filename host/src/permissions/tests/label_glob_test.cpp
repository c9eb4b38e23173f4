#include "permissions/label_glob.h"

#include <QString>

#include <gtest/gtest.h>

namespace vexal::permissions {
namespace {

struct GlobCase {
    const char* pattern;
    const char* text;
    bool matches;
};

TEST(LabelGlob, MatchesWholeLabelCaseSensitively) {
    const GlobCase cases[] = {
        {"*", "main", true},
        {"*", "", true},
        {"*", "screen_1_VUZA4ZUV_01J9ZK3Q4W5E6R7T8Y9U0I1O2P", true},
        {"main", "main", true},
        {"main", "Main", false},
        {"main", "MAIN", false},
        {"main", "main_2", false},  // whole label, not a prefix
        {"main", "xmain", false},   // whole label, not a suffix
        {"main", "", false},
        {"", "", true},
        {"", "main", false},
        {"screen_*", "screen_1_VUZA4ZUV_01J9", true},
        {"screen_*", "screen_", true},
        {"screen_*", "screens", false},
        {"*_01J*", "screen_1_VUZA4ZUV_01J9", true},
        {"a*b*c", "aXbYbZc", true},  // needs backtracking past the first "b"
        {"a*b*c", "aXbYbZ", false},
        {"**", "anything", true},
        {"m?in", "main", false},  // "?" is a plain character
        {"m?in", "m?in", true},
    };
    for (const GlobCase& c : cases) {
        EXPECT_EQ(globMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches)
            << "pattern \"" << c.pattern << "\" label \"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace vexal::permissions
