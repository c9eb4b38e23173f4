// Text between the platform layer's UTF-8 and Windows' UTF-16, and the system's error messages.
#include "platform/text_win.h"

#include <gtest/gtest.h>

namespace vexal::core {
namespace {

TEST(WindowsText, Utf8AndUtf16RoundTrip) {
    const struct {
        const char* utf8;
        const wchar_t* utf16;
    } cases[] = {
        {"", L""},
        {"generated-context", L"generated-context"},
        {"C:\\Users\\Jos\xc3\xa9\\AppData", L"C:\\Users\\Jos\u00e9\\AppData"},
        {"\xf0\x9f\x8e\xb1 keno", L"\U0001F3B1 keno"},  // outside the BMP: a surrogate pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(widen(c.utf8), c.utf16);
        EXPECT_EQ(narrow(c.utf16), c.utf8);
    }
}

TEST(WindowsText, SystemMessagesReadAsOneLine) {
    const std::string known = systemMessage(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(known.empty());
    EXPECT_EQ(known.find_first_of("\r\n"), std::string::npos) << known;
    EXPECT_EQ(systemMessage(0x20001234), "system error 536875572");
}

}  // namespace
}  // namespace vexal::core
