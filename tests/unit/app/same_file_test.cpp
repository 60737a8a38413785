#include "app/same_file.h"

#include <gtest/gtest.h>

#include <map>

#include "support/temp_dir.h"

namespace tamsor::app {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// Identities as a file system would give them: spellings of one file share an entry.
Identify FakeDisk(std::map<std::string, platform::FileIdentity> files) {
    return [files = std::move(files)](const std::string& path) -> Result<platform::FileIdentity> {
        const auto it = files.find(path);
        if (it == files.end()) return Error("open " + path + ": not found");
        return it->second;
    };
}

TEST(SameFileIndex, TheSystemsIdentityDecidesNotTheSpelling) {
    const Identify disk = FakeDisk({{"C:\\d\\a.txt", {7, 1}},
                                    {"C:\\d\\A.TXT", {7, 1}},
                                    {"C:\\d\\LONGNA~1.TXT", {7, 2}},
                                    {"C:\\d\\longname.txt", {7, 2}},
                                    {"D:\\d\\a.txt", {8, 1}}});
    const std::vector<std::string> open = {"", "C:\\d\\longname.txt", "C:\\d\\a.txt"};
    struct Case {
        std::string path;
        int want;
    } cases[] = {
        {"C:\\d\\A.TXT", 2},         // letter case
        {"C:\\d\\LONGNA~1.TXT", 1},  // short name
        {"C:\\d\\a.txt", 2},         // the same spelling
        {"D:\\d\\a.txt", -1},        // same file index on another volume
        {"C:\\d\\gone.txt", -1},     // cannot be identified, no spelling matches
        {"", -1},                    // an unsaved document's empty path matches nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameFileIndex(open, c.path, disk), c.want) << c.path;
    }
}

TEST(SameFileIndex, AFileThatIsGoneStillMatchesItsOwnSpelling) {
    const Identify nothing = FakeDisk({});
    EXPECT_EQ(SameFileIndex({"C:\\x\\b.txt", "C:\\x\\a.txt"}, "C:\\x\\a.txt", nothing), 1);
}

TEST(SameFileIndex, RealFilesThroughThePlatform) {
    TempDir dir;
    WriteBytes(dir / "one.txt", "1");
    WriteBytes(dir / "two.txt", "1");
    std::filesystem::create_directory(testing::FsPath(dir / "sub"));
    const std::vector<std::string> open = {dir / "one.txt"};
    EXPECT_EQ(SameFileIndex(open, dir / "sub/../one.txt"), 0);
    EXPECT_EQ(SameFileIndex(open, dir / "two.txt"), -1);
}

}  // namespace
}  // namespace tamsor::app
