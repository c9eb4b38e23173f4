#pragma once
// A folder of its own under the system's temporary folder, removed with everything in it when
// the test ends.
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vexal::test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device seed;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = std::filesystem::temp_directory_path() /
                 ("vexal-test-" + std::to_string(stamp) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace vexal::test
