#pragma once
// Paths to and from UTF-8, the way the tests pass them between processes.
#include <filesystem>
#include <string>

namespace vexal::test {

inline std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace vexal::test
