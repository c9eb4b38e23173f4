/*
 * Converts in two passes, the first asking for the length and the second filling a string of
 * exactly that size; system messages go through the same conversion on their way to UTF-8.
 */
#include "platform/text_win.h"

namespace vexal::core {

std::wstring widen(std::string_view utf8) {
    // A length of zero makes the conversion call fail, so empty text returns early.
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), size);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When the lookup fails text stays null and the view is empty, which selects the numbered
    // fallback below.
    std::wstring_view message(text, text ? length : 0);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.remove_suffix(1);
    std::string out = message.empty() ? "system error " + std::to_string(code) : narrow(message);
    // The view points into this buffer, so it is freed only after out is built.
    LocalFree(text);
    return out;
}

}  // namespace vexal::core
