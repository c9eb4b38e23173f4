#pragma once
// Text between the UTF-8 the rest of the platform layer speaks and Windows' UTF-16, and the
// system's own words for an error code.
#include <windows.h>

#include <string>
#include <string_view>

namespace vexal::core {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's message for `code` (GetLastError()), without the trailing line break; "system
// error <code>" when it has none.
std::string systemMessage(DWORD code);

}  // namespace vexal::core
