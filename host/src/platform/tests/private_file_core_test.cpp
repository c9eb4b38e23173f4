// Reading a store file that something hostile put in its place: whatever is there, the read
// answers at once, follows no link and reads nothing but a regular file within the limit.
#include "platform/private_file_core.h"

#include "scratch_folder.h"
#include "system_calls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace vexal::core {
namespace {

using Kind = FileRead::Kind;
namespace fs = std::filesystem;

// Binary mode stops Windows from turning line feeds into two bytes, so a file has exactly the size
// of `bytes`. The stream closes on return, so the content is written before the read under test.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lets a failed comparison print a word instead of a number. The switch has no default, so
// compilers can warn when an enumerator is added without a name.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Read:
        return "Read";
    case Kind::Missing:
        return "Missing";
    case Kind::TooLarge:
        return "TooLarge";
    case Kind::SymbolicLink:
        return "SymbolicLink";
    case Kind::Directory:
        return "Directory";
    case Kind::NotRegular:
        return "NotRegular";
    case Kind::Failed:
        return "Failed";
    }
    return "?";
}

TEST(PrivateFileRead, WhateverIsInTheFilesPlaceOnlyARegularFileWithinTheLimitIsRead) {
    // Small enough to test both sides of the boundary: 64 bytes are read, 65 are TooLarge.
    constexpr std::int64_t kLimit = 64;
    struct Case {
        const char* what;
        // Puts something at `file`; an error skips the case where the system cannot make it.
        std::function<std::error_code(const fs::path& dir, const fs::path& file)> make;
        Kind kind;
        // The bytes expected back: empty for each kind other than Read, and also for an empty
        // file, which counts as Read and not as Missing.
        std::string bytes;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) { return std::error_code(); },
         Kind::Missing, ""},
        {"a regular file",
         [](const fs::path&, const fs::path& file) {
             writeBytes(file, R"({"k":1})");
             return std::error_code();
         },
         Kind::Read, R"({"k":1})"},
        {"an empty file",
         [](const fs::path&, const fs::path& file) {
             writeBytes(file, "");
             return std::error_code();
         },
         Kind::Read, ""},
        {"a file exactly at the limit",
         [](const fs::path&, const fs::path& file) {
             writeBytes(file, std::string(kLimit, 'x'));
             return std::error_code();
         },
         Kind::Read, std::string(kLimit, 'x')},
        {"a file one byte over the limit",
         [](const fs::path&, const fs::path& file) {
             // An oversized file gives no bytes at all, not its first 64.
             writeBytes(file, std::string(kLimit + 1, 'x'));
             return std::error_code();
         },
         Kind::TooLarge, ""},
        {"a folder",
         [](const fs::path&, const fs::path& file) {
             fs::create_directory(file);
             return std::error_code();
         },
         Kind::Directory, ""},
        {"a link to another file of the user's",
         [](const fs::path& dir, const fs::path& file) {
             // The target has content and is under the limit, so a read that followed the link
             // would return bytes and fail the comparison.
             writeBytes(dir / "precious.json", R"({"other":"secret"})");
             return test::makeSymbolicLink(dir / "precious.json", file);
         },
         Kind::SymbolicLink, ""},
        {"a dangling link",
         [](const fs::path& dir, const fs::path& file) {
             // A read that followed this link would find nothing and say Missing; SymbolicLink
             // shows that the link itself was looked at.
             return test::makeSymbolicLink(dir / "missing.json", file);
         },
         Kind::SymbolicLink, ""},
#if !defined(_WIN32)
        {"a link to /dev/zero",
         [](const fs::path&, const fs::path& file) {
             return test::makeSymbolicLink("/dev/zero", file);
         },
         Kind::SymbolicLink, ""},
#endif
        {"a named pipe nobody writes to",
         [](const fs::path&, const fs::path& file) { return test::makeNamedPipe(file); },
         Kind::NotRegular, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchFolder tmp;
        const fs::path file = tmp.path() / "settings.bin";
        // A true error_code means the system could not make this case. `continue` leaves out just
        // that one, where GTEST_SKIP would end the whole test.
        if (const std::error_code error = c.make(tmp.path(), file)) {
            std::printf("[ skipped  ] %s: %s\n", c.what, error.message().c_str());
            continue;
        }
        // Opening a pipe for reading normally blocks on POSIX until a writer comes, so the time
        // taken is checked as well as the result.
        const auto started = std::chrono::steady_clock::now();
        const FileRead read = readRegularFile(file, kLimit);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        // Compared before the Windows branch below, so the links are held to giving no bytes there
        // too.
        EXPECT_EQ(read.bytes, c.bytes);
#if defined(_WIN32)
        // Wine opens a link it made as nothing at all, Windows as the link: either way nothing
        // is read through it.
        if (c.kind == Kind::SymbolicLink) {
            EXPECT_TRUE(read.kind == Kind::SymbolicLink || read.kind == Kind::Missing)
                << kindName(read.kind);
            // The exact kind is not compared for links on Windows, since two answers are accepted.
            continue;
        }
#endif
        EXPECT_STREQ(kindName(read.kind), kindName(c.kind)) << read.error;
    }
}

#if !defined(_WIN32)
// The table above reaches the device through a link, which is refused for being a link; here the
// path is the device, so its file type has to be what rules it out.
TEST(PrivateFileRead, ADeviceIsNotRead) {
    // The device itself at the path (not through a link): /dev/zero would read without end.
    const FileRead read = readRegularFile("/dev/zero", 64);
    EXPECT_STREQ(kindName(read.kind), kindName(Kind::NotRegular));
    EXPECT_TRUE(read.bytes.empty());
}
#endif

TEST(PrivateFileRead, AFolderCanBeSynced) {
    test::ScratchFolder tmp;
    writeBytes(tmp.path() / "settings.bin", "{}");
    // An empty string means success, and other text is the reason for a failure.
    EXPECT_EQ(syncFolder(tmp.path()), "");
#if !defined(_WIN32)
    // A folder that cannot be opened has to be reported; this is checked on POSIX systems and left
    // out on Windows.
    EXPECT_NE(syncFolder(tmp.path() / "missing"), "");
#endif
}

}  // namespace
}  // namespace vexal::core
