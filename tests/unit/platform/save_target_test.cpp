// Saves reach the file the user opened and keep what belonged to it (links, hard links, mode or
// attributes, read-only); paths name the same file when the system says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "document/document.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tamsor::platform {
namespace {

using document::Document;
using tamsor::testing::FsPath;
using tamsor::testing::ReadBytes;
using tamsor::testing::TempDir;
using tamsor::testing::WriteBytes;

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
    return FsPath(utf8).wstring();
}

DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str());
}

bool Exists(const std::string& path) {
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Wine's name on the Linux side for a Windows path, or "" outside Wine.
std::wstring UnixName(const std::string& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return L"";
    char* name = convert(Wide(path).c_str());
    if (name == nullptr) return L"";
    std::wstring out = FsPath(name).wstring();
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Runs a Linux program under Wine (which starts a Unix executable given by its Z: path) and
// waits until `done` holds: the handle of such a process does not tell when it has ended.
template <class Done>
void RunUnix(std::wstring commandLine, Done done) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 200 && !done(); ++i) Sleep(25);
}
#endif

// Makes `link` a symbolic link to `target`, a name in the link's own folder. Returns why that is
// impossible here, or an empty text when the link exists.
std::string MakeSymlink(const std::string& target, const std::string& link, bool folder) {
#ifdef _WIN32
    const DWORD flags =
        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(), flags) && Exists(link)) {
        return "";
    }
    // Wine 8's CreateSymbolicLinkW answers success and makes nothing, but Wine follows a Unix
    // symbolic link made from the Linux side like an NTFS one.
    const std::wstring unixLink = UnixName(link);
    if (unixLink.empty()) {
        return "this Windows user may not create symbolic links (developer mode or elevation)";
    }
    RunUnix(L"Z:\\bin\\ln -s " + Wide(target) + L" " + unixLink, [&] { return Exists(link); });
    if (Exists(link)) return "";
    return "neither CreateSymbolicLinkW nor ln made a symbolic link under Wine";
#else
    (void)folder;
    std::error_code ec;
    std::filesystem::create_symlink(FsPath(target), FsPath(link), ec);
    return ec ? ec.message() : "";
#endif
}

// Removes a symbolic link itself, never what it names. The temporary folder's clean-up must not
// meet one: the Windows standard library follows links, and under Wine it spins on a link whose
// file it has already removed.
void RemoveSymlink(const std::string& link) {
#ifdef _WIN32
    // Wine's DeleteFileW on a Unix symbolic link deletes the file it names and keeps the link.
    if (const std::wstring unixLink = UnixName(link); !unixLink.empty()) {
        RunUnix(L"Z:\\bin\\rm -f " + unixLink, [&] { return !Exists(link); });
    } else if (!DeleteFileW(Wide(link).c_str())) {
        RemoveDirectoryW(Wide(link).c_str());
    }
#else
    std::error_code ec;
    std::filesystem::remove(FsPath(link), ec);
#endif
}

// The symbolic links a test made, removed before its temporary folder.
class Symlinks {
public:
    Symlinks() = default;
    Symlinks(const Symlinks&) = delete;
    Symlinks& operator=(const Symlinks&) = delete;
    ~Symlinks() {
        for (const std::string& link : made_) RemoveSymlink(link);
    }

    /// As MakeSymlink.
    std::string Make(const std::string& target, const std::string& link, bool folder = false) {
        std::string why = MakeSymlink(target, link, folder);
        made_.push_back(link);
        return why;
    }

private:
    std::vector<std::string> made_;
};

void MakeReadOnly(const std::string& path, bool readOnly) {
    using std::filesystem::perms;
    std::filesystem::permissions(
        FsPath(path), perms::owner_write | perms::group_write | perms::others_write,
        readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

class SaveTarget : public ::testing::Test {
protected:
    // A document opened from `path` and edited: dirty, new text, LF kept.
    static Document Edited(const std::string& path, const std::string& text) {
        Document doc;
        doc.Path = path;
        doc.Title = BaseName(path);
        doc.Newline = "\n";
        doc.Original = "old";
        doc.Text = text;
        doc.Dirty = true;
        return doc;
    }

    TempDir tmp;
    Symlinks links;  // after tmp: removed first
};

TEST_F(SaveTarget, ThroughASymbolicLinkTheLinkStaysAndTheFileItNamesChanges) {
    // A link to the file, and a file reached through a link to its folder.
    std::filesystem::create_directory(FsPath(tmp / "real"));
    WriteBytes(tmp / "a.txt", "old text of a");
    WriteBytes(tmp / "real/b.txt", "old text of b");
    for (const auto& [target, link, folder] :
         {std::tuple{"a.txt", "link.txt", false}, std::tuple{"real", "dir", true}}) {
        if (const std::string why = links.Make(target, tmp / link, folder); !why.empty()) {
            GTEST_SKIP() << "no symbolic links: " << why;
        }
    }
    struct Case {
        std::string open;    // what the user opened
        std::string file;    // the file the link names
        std::string folder;  // where the temporary file must not stay
        std::vector<std::string> names;
    } cases[] = {
        {tmp / "link.txt", tmp / "a.txt", "", {"a.txt", "dir", "link.txt", "real"}},
        {tmp / "dir/b.txt", tmp / "real/b.txt", tmp / "real", {"b.txt"}},
    };
    for (const Case& c : cases) {
        Document doc = Edited(c.open, "edited through " + c.open + "\n");
        const Status s = doc.Save(c.open, nullptr);
        ASSERT_TRUE(s.ok()) << s.error().message();
        EXPECT_EQ(ReadBytes(c.file), doc.Text) << c.open;
        EXPECT_EQ(doc.Path, c.open);
        EXPECT_EQ(doc.Title, BaseName(c.open));
        EXPECT_FALSE(doc.Dirty);
        // Still a link: what the file holds next is what the opened path reads.
        WriteBytes(c.file, "written afterwards");
        EXPECT_EQ(ReadBytes(c.open), "written afterwards") << c.open;
        if (!c.folder.empty()) {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(FsPath(c.folder))) {
                names.push_back(tamsor::testing::Utf8Path(e.path().filename()));
            }
            EXPECT_EQ(names, c.names);
        } else {
            EXPECT_EQ(tmp.List(), c.names);
        }
    }
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_symlink(FsPath(tmp / "link.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(FsPath(tmp / "dir")));
#endif
}

#ifndef _WIN32
TEST_F(SaveTarget, ADanglingLinkCreatesTheFileItNames) {
    // Windows opens nothing behind such a link; POSIX can read where it points.
    ASSERT_EQ(links.Make("later.txt", tmp / "link.txt"), "");
    Document doc = Edited(tmp / "link.txt", "first text\n");
    ASSERT_TRUE(doc.Save(tmp / "link.txt", nullptr).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(FsPath(tmp / "link.txt")));
    EXPECT_EQ(ReadBytes(tmp / "later.txt"), "first text\n");
}
#endif

TEST_F(SaveTarget, OntoAFileWithTwoHardLinksBothNamesSeeTheEdit) {
    struct Case {
        const char* name;
        std::string old;
        std::string text;
    } cases[] = {
        {"shorter", std::string(5000, 'o'), "short\n"},
        {"longer", "tiny", std::string(70000, 'n') + "\n"},
        {"empty", "gone", ""},
    };
    for (const Case& c : cases) {
        const std::string a = tmp / (std::string(c.name) + "-a.txt");
        const std::string b = tmp / (std::string(c.name) + "-b.txt");
        WriteBytes(a, c.old);
        std::error_code ec;
        std::filesystem::create_hard_link(FsPath(a), FsPath(b), ec);
        if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
        Result<FileIdentity> before = IdentifyFile(a);
        ASSERT_TRUE(before.ok()) << before.error().message();

        Document doc = Edited(a, c.text);
        const Status s = doc.Save(a, nullptr);
        ASSERT_TRUE(s.ok()) << s.error().message();
        EXPECT_EQ(ReadBytes(a), c.text) << c.name;
        EXPECT_EQ(ReadBytes(b), c.text) << c.name;
        Result<FileIdentity> after = IdentifyFile(b);
        ASSERT_TRUE(after.ok());
        EXPECT_EQ(after.value(), before.value()) << c.name;
    }
    // Nothing but the two names of each file.
    EXPECT_EQ(tmp.List().size(), 6u);
}

TEST_F(SaveTarget, KeepsWhatTheSystemRecordsAboutTheFile) {
    const std::string path = tmp / "kept.txt";
    WriteBytes(path, "old");
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_NE(Attributes(path) & FILE_ATTRIBUTE_HIDDEN, 0u);
#else
    // POSIX has no hidden attribute; the file's mode is what a rename would lose.
    using std::filesystem::perms;
    const perms mode = perms::owner_read | perms::owner_write | perms::group_read |
                       perms::others_read | perms::others_write;
    std::filesystem::permissions(FsPath(path), mode);
#endif
    Document doc = Edited(path, "new\n");
    const Status s = doc.Save(path, nullptr);
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(ReadBytes(path), "new\n");
#ifdef _WIN32
    EXPECT_NE(Attributes(path) & FILE_ATTRIBUTE_HIDDEN, 0u) << std::hex << Attributes(path);
#else
    EXPECT_EQ(std::filesystem::status(FsPath(path)).permissions() & perms::all, mode);
#endif
    EXPECT_EQ(tmp.List(), std::vector<std::string>{"kept.txt"});
}

TEST_F(SaveTarget, AReadOnlyFileIsRefusedAndUntouched) {
    // With one name the file would be replaced, with two written in place: both refuse.
    WriteBytes(tmp / "one.txt", "read only");
    WriteBytes(tmp / "two.txt", "read only");
    std::error_code ec;
    std::filesystem::create_hard_link(FsPath(tmp / "two.txt"), FsPath(tmp / "two-b.txt"), ec);
    const std::vector<std::string> names =
        ec ? std::vector<std::string>{"one.txt", "two.txt"}
           : std::vector<std::string>{"one.txt", "two-b.txt", "two.txt"};
    for (const char* name : {"one.txt", "two.txt"}) {
        const std::string path = tmp / name;
        MakeReadOnly(path, true);
        Document doc = Edited(path, "must not arrive\n");
        const Status s = doc.Save(path, nullptr);
        MakeReadOnly(path, false);  // so that the folder can be removed afterwards
        ASSERT_FALSE(s.ok()) << name;
        ASSERT_NE(s.error().inner(), nullptr);
        EXPECT_EQ(s.error().message(), "atomic save failed: " + s.error().inner()->message());
        EXPECT_NE(s.error().message().find(path), std::string::npos) << s.error().message();
        EXPECT_EQ(ReadBytes(path), "read only") << name;
        EXPECT_TRUE(doc.Dirty);
        EXPECT_EQ(doc.Original, "old");
        EXPECT_EQ(tmp.List(), names);
    }
}

TEST(FinalPath, FollowsNothingOnAPlainPathAndKeepsAMissingOne) {
    TempDir tmp;
    WriteBytes(tmp / "plain.txt", "x");
    Result<std::string> plain = FinalPath(tmp / "plain.txt");
    ASSERT_TRUE(plain.ok()) << plain.error().message();
    EXPECT_EQ(BaseName(plain.value()), "plain.txt");
    EXPECT_EQ(ReadBytes(plain.value()), "x");
#ifdef _WIN32
    // The ordinary form, in the letter case stored on disk.
    EXPECT_EQ(plain.value().rfind("\\\\?\\", 0), std::string::npos) << plain.value();
    EXPECT_EQ(plain.value()[1], ':') << plain.value();
    Result<std::string> upper = FinalPath(tmp / "PLAIN.TXT");
    ASSERT_TRUE(upper.ok()) << upper.error().message();
    EXPECT_EQ(upper.value(), plain.value());
#else
    EXPECT_EQ(plain.value().front(), '/');
#endif
    // Save As to a new name, also in a folder that does not exist (the create then fails).
    for (const std::string& missing : {tmp / "new.txt", tmp / "no/such.txt", tmp / "plain.txt/x"}) {
        Result<std::string> r = FinalPath(missing);
        ASSERT_TRUE(r.ok()) << r.error().message();
        EXPECT_EQ(r.value(), missing);
    }
}

TEST(FileIdentity, TheSameFileUnderEverySpellingAndNoOtherFile) {
    TempDir tmp;
    Symlinks links;
    std::filesystem::create_directory(FsPath(tmp / "sub"));
    WriteBytes(tmp / "a.txt", "a");
    WriteBytes(tmp / "averylongfilename.textfile", "long");
    WriteBytes(tmp / "b.txt", "a");  // same bytes, another file
    Result<FileIdentity> a = IdentifyFile(tmp / "a.txt");
    ASSERT_TRUE(a.ok()) << a.error().message();

    std::vector<std::string> same = {tmp / "sub/../a.txt"};
#ifdef _WIN32
    same.push_back(tmp / "A.TXT");
#endif
    std::error_code ec;
    std::filesystem::create_hard_link(FsPath(tmp / "a.txt"), FsPath(tmp / "hard.txt"), ec);
    if (!ec) same.push_back(tmp / "hard.txt");
    if (links.Make("a.txt", tmp / "soft.txt").empty()) same.push_back(tmp / "soft.txt");
    for (const std::string& spelling : same) {
        Result<FileIdentity> r = IdentifyFile(spelling);
        ASSERT_TRUE(r.ok()) << r.error().message();
        EXPECT_EQ(r.value(), a.value()) << spelling;
    }

#ifdef _WIN32
    // The 8.3 name of a long name, where the volume makes them.
    const std::wstring longName = Wide(tmp / "averylongfilename.textfile");
    wchar_t shortName[MAX_PATH];
    const DWORD n = GetShortPathNameW(longName.c_str(), shortName, MAX_PATH);
    if (n > 0 && n < MAX_PATH && std::wstring(shortName, n) != longName) {
        const std::string spelling = tamsor::testing::Utf8Path(std::wstring(shortName, n));
        Result<FileIdentity> s = IdentifyFile(spelling);
        Result<FileIdentity> l = IdentifyFile(tmp / "averylongfilename.textfile");
        ASSERT_TRUE(s.ok()) << s.error().message();
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(s.value(), l.value()) << spelling;
    }
#endif

    for (const std::string& other :
         {tmp / "b.txt", tmp / "sub", tmp / "averylongfilename.textfile"}) {
        Result<FileIdentity> r = IdentifyFile(other);
        ASSERT_TRUE(r.ok()) << r.error().message();
        EXPECT_FALSE(r.value() == a.value()) << other;
    }
    Result<FileIdentity> missing = IdentifyFile(tmp / "missing.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message().find(tmp / "missing.txt"), std::string::npos)
        << missing.error().message();
}

}  // namespace
}  // namespace tamsor::platform
