// The platform layer's files, paths, digest and executable folder, on the platform at hand.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>

#include "support/temp_dir.h"

namespace tamsor::platform {
namespace {

using tamsor::testing::FsPath;
using tamsor::testing::ReadBytes;
using tamsor::testing::TempDir;
using tamsor::testing::WriteBytes;

// Writes each byte as two lowercase digits, high half first, so that a digest compares as text
// with its published form: 0xe3 becomes kDigits[14] and kDigits[3], "e3", and 32 bytes become 64
// characters.
std::string Hex(const std::array<std::uint8_t, 32>& digest) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : digest) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// The inputs are chosen by length. The 56-byte one matters most: the padding needs at least one
// byte and the length field eight, 65 in all, so the padding runs over into a second 64-byte
// block. The million bytes go through many blocks.
TEST(Sha256, MatchesTheStandardTestVectors) {
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(Sha256(c.input)), c.digest) << c.input.size() << " bytes";
    }
    // Recovery keys (reference digests from Python's hashlib), and a NUL inside the input.
    EXPECT_EQ(Hex(Sha256("|Untitled-1")),
              "6bb190284518cfaaf7129e9ca8ce126b44fcc6749a6fbd70fe9421197f24a72f");
    // The folder name is given as UTF-8 bytes in escapes, because the digest covers bytes and must
    // not depend on how a compiler reads the source.
    EXPECT_EQ(Hex(Sha256("C:\\\xE3\x83\xA1\xE3\x83\xA2\\a.txt|a.txt")),
              "ffdeedc7d1b1c6be7d4ed7f13866c68e3c69cf25a28a59f261057512e8e024fc");
    // The explicit length is needed: built from the pointer alone, the string would end at the NUL
    // and be empty.
    EXPECT_EQ(Hex(Sha256(std::string("\0a", 2))),
              "022a6979e6dab7aa5ae4c3e5e45f7e977112a7e63593820dbec1ec738a24f93c");
}

// The two halves follow different rules for a trailing separator: "/a/b/" has the folder "/a/b"
// and the last element "b", so joining them does not give the path back. A root keeps its
// separator ("/"), a bare name has the folder ".", and a doubled separator counts as one.
TEST(Paths, SplitIntoFolderAndLastElement) {
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
    } cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt"},
        {"/c.txt", "/", "c.txt"},
        {"c.txt", ".", "c.txt"},
        {"a//c.txt", "a", "c.txt"},
        {"/a/b/", "/a/b", "b"},
#ifdef _WIN32
        {"C:\\notes\\README", "C:\\notes", "README"},
        {"C:\\a.txt", "C:\\", "a.txt"},
        {"C:/dir.d/x.md", "C:/dir.d", "x.md"},
        {"\\\\server\\share\\f.csv", "\\\\server\\share", "f.csv"},
#else
        // A backslash is an ordinary character in a POSIX file name.
        {"/a/b\\c.txt", "/a", "b\\c.txt"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirName(c.path), c.dir) << c.path;
        EXPECT_EQ(BaseName(c.path), c.base) << c.path;
    }
    // The joined path is checked by splitting it again, so the test does not depend on which
    // separator JoinPath inserts.
    EXPECT_EQ(BaseName(JoinPath(DirName("/x/y.txt"), "z.tmp")), "z.tmp");
    EXPECT_EQ(DirName(JoinPath("/x", "z.tmp")), "/x");
}

TEST(ExecutableDir, IsTheFolderOfTheRunningTests) {
    const std::string dir = ExecutableDir();
    ASSERT_FALSE(dir.empty());
    // Callers join names onto this folder, so it must not end in a separator of either kind.
    EXPECT_NE(dir.back(), '/');
    EXPECT_NE(dir.back(), '\\');
#ifdef _WIN32
    const char* name = "tamsor-unit-tests.exe";
#else
    const char* name = "tamsor-unit-tests";
#endif
    // This ties the test to the name of the test binary: if the build target is renamed, both
    // spellings above must change with it.
    EXPECT_TRUE(std::filesystem::exists(FsPath(JoinPath(dir, name)))) << dir;
}

TEST(ReadFile, ReadsAllBytesAndStopsJustPastALimit) {
    TempDir tmp;
    std::string bytes;
    // 7 shares no factor with 256, so each run of 256 steps yields all 256 byte values. NUL, CR,
    // LF and 0x1A are among them, and a read that translated line ends or stopped at a special
    // byte would show.
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7));
    WriteBytes(tmp / "data.bin", bytes);

    Result<std::string> all = ReadFile(tmp / "data.bin");
    ASSERT_TRUE(all.ok()) << all.error().message();
    EXPECT_EQ(all.value(), bytes);

    // A file over the limit is not an error: limit + 1 bytes come back, here 1001 of 200000. The
    // extra byte is how a caller learns that there was more.
    Result<std::string> capped = ReadFile(tmp / "data.bin", 1000);
    ASSERT_TRUE(capped.ok());
    EXPECT_EQ(capped.value(), bytes.substr(0, 1001));

    // At exactly the limit there is no extra byte, so a size greater than the limit means too
    // large, and an equal one means the whole file was read.
    Result<std::string> exact = ReadFile(tmp / "data.bin", bytes.size());
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact.value().size(), bytes.size());
}

TEST(ReadFile, ErrorNamesTheOperationAndThePath) {
    TempDir tmp;
    const std::string missing = tmp / "missing.txt";
    Result<std::string> r = ReadFile(missing);
    ASSERT_FALSE(r.ok());
    // Calling rfind with position 0 can match only at the start, which makes it a prefix test. The
    // rest of the message is the system's own reason and differs by platform, so below it is only
    // required not to be empty.
    EXPECT_EQ(r.error().message().rfind(missing + " を開けません: ", 0), 0u) << r.error().message();
    EXPECT_GT(r.error().message().size(), (missing + " を開けません: ").size());
}

TEST(CreateTempFile, MakesANewPrivateFileWithTheGivenNamePattern) {
    TempDir tmp;
    const std::string dir = tamsor::testing::Utf8Path(tmp.path());
    Result<OutputFile> a = CreateTempFile(dir, ".tamsor-", ".tmp");
    Result<OutputFile> b = CreateTempFile(dir, ".tamsor-", ".tmp");
    ASSERT_TRUE(a.ok()) << a.error().message();
    ASSERT_TRUE(b.ok()) << b.error().message();
    EXPECT_NE(a.value().path(), b.value().path());
    const std::regex name(R"(\.tamsor-[0-9]+\.tmp)");
    // The loop goes over pointers because an initializer list copies its elements, and these
    // results hold open files.
    for (Result<OutputFile>* f : {&a, &b}) {
        EXPECT_EQ(DirName(f->value().path()), dir);
        EXPECT_TRUE(std::regex_match(BaseName(f->value().path()), name)) << f->value().path();
    }
#ifndef _WIN32
    const auto perms = std::filesystem::status(FsPath(a.value().path())).permissions();
    // The mask leaves the nine read, write and execute bits, and the comparison is exact: mode
    // 0600, with nothing for group or others.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    ASSERT_TRUE(a.value().Write("hello ").ok());
    ASSERT_TRUE(a.value().Write(std::string(100000, 'x')).ok());
    ASSERT_TRUE(a.value().Flush().ok());
    ASSERT_TRUE(a.value().Close().ok());
    EXPECT_FALSE(a.value().open());
    // path() must still answer after Close. The 6 bytes of the first write come before the 100000
    // of the second, so the writes follow one another rather than each starting at the top.
    EXPECT_EQ(ReadBytes(a.value().path()), "hello " + std::string(100000, 'x'));
    ASSERT_TRUE(b.value().Close().ok());

    ASSERT_TRUE(RemoveFile(a.value().path()).ok());
    EXPECT_FALSE(std::filesystem::exists(FsPath(a.value().path())));
    // Removing a file that is already gone is reported as a failure, so a caller that does not
    // mind has to ignore it itself.
    Status again = RemoveFile(a.value().path());
    ASSERT_FALSE(again.ok());
    EXPECT_NE(again.error().message().find(a.value().path()), std::string::npos);
}

TEST(CreateTempFile, FailsWhereNoFileCanBeCreated) {
    TempDir tmp;
    WriteBytes(tmp / "plain", "x");
    // Two different causes: the parent is a plain file, and the parent does not exist.
    // CreateTempFile does not create the folder in the second case.
    for (const std::string& dir : {tmp / "plain", tmp / "missing"}) {
        Result<OutputFile> f = CreateTempFile(dir, ".tamsor-", ".tmp");
        ASSERT_FALSE(f.ok()) << dir;
        EXPECT_EQ(f.error().message().rfind(dir, 0), 0u) << f.error().message();
        EXPECT_NE(f.error().message().find(" を作成できません: "), std::string::npos)
            << f.error().message();
    }
    // Neither failed attempt may leave anything behind; "plain" is the file the test wrote.
    EXPECT_EQ(tmp.List(), std::vector<std::string>{"plain"});
}

TEST(ReplaceFile, ReplacesTheTargetWholeAndLeavesNoSource) {
    TempDir tmp;
    WriteBytes(tmp / "new", "new bytes");
    // The old content is 20 bytes and the new one 9, so bytes written over the target without
    // cutting it would leave a visible tail.
    WriteBytes(tmp / "target", "old and longer bytes");
    const Status replaced = replaceFile(tmp / "new", tmp / "target");
    ASSERT_TRUE(replaced.ok()) << replaced.error().message();
    EXPECT_EQ(ReadBytes(tmp / "target"), "new bytes");
    EXPECT_EQ(tmp.List(), std::vector<std::string>{"target"});

    // A missing target is simply created.
    WriteBytes(tmp / "new2", "second");
    ASSERT_TRUE(replaceFile(tmp / "new2", tmp / "fresh").ok());
    EXPECT_EQ(ReadBytes(tmp / "fresh"), "second");
}

TEST(ReplaceFile, RefusesToReplaceAFolder) {
    TempDir tmp;
    WriteBytes(tmp / "new", "new");
    std::filesystem::create_directory(FsPath(tmp / "folder"));
    // The / binds tighter than the +, so this appends text to the finished path of the folder.
    WriteBytes(tmp / "folder" + "/inside", "kept");
    Status s = replaceFile(tmp / "new", tmp / "folder");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message().find(tmp / "new"), std::string::npos) << s.error().message();
    // A refused replace must lose nothing: the folder keeps its content and the source keeps its
    // name and bytes, so the caller can still use it.
    EXPECT_EQ(ReadBytes(tmp / "folder" + "/inside"), "kept");
    EXPECT_EQ(ReadBytes(tmp / "new"), "new");
}

TEST(CreateFolders, CreatesMissingParentsPrivatelyAndAcceptsExistingOnes) {
    TempDir tmp;
    const std::string deep = tmp / "a/b/.tamsor-recovery";
    ASSERT_TRUE(CreateFolders(deep).ok());
    EXPECT_TRUE(std::filesystem::is_directory(FsPath(deep)));
    ASSERT_TRUE(CreateFolders(deep).ok());  // already there
#ifndef _WIN32
    // Each folder made on the way gets mode 0700, not just the last; an open parent would expose
    // the names below it.
    for (const std::string& p : {tmp / "a", tmp / "a/b", deep}) {
        EXPECT_EQ(std::filesystem::status(FsPath(p)).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << p;
    }
#endif
    WriteBytes(tmp / "file", "x");
    // An existing path is accepted only when it is a folder. Treating every "already exists"
    // answer from the system as success would let this plain file through.
    Status s = CreateFolders(tmp / "file");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message().find(tmp / "file"), std::string::npos) << s.error().message();
    EXPECT_FALSE(CreateFolders(tmp / "file/sub").ok());
}

TEST(WriteWholeFile, CreatesPrivatelyAndOverwritesInPlace) {
    TempDir tmp;
    const std::string path = tmp / "copy.txt";
    ASSERT_TRUE(WriteWholeFile(path, "a much longer first version").ok());
    // The second text has 6 bytes, counting its NUL, against 27 before. A missing truncation would
    // leave the end of the first, and handling the data as a C string would drop the NUL.
    ASSERT_TRUE(WriteWholeFile(path, std::string("short\0", 6)).ok());
    EXPECT_EQ(ReadBytes(path), std::string("short\0", 6));
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(FsPath(path)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    EXPECT_FALSE(WriteWholeFile(tmp / "missing/copy.txt", "x").ok());
}

TEST(AppendToFile, AddsToTheEndAndCreatesWhenMissing) {
    TempDir tmp;
    const std::string path = tmp / "tamsor-editor-error.log";
    ASSERT_TRUE(AppendToFile(path, "\n[first]\n").ok());
    ASSERT_TRUE(AppendToFile(path, "\n[second]\n").ok());
    EXPECT_EQ(ReadBytes(path), "\n[first]\n\n[second]\n");
    // Only the file is created when missing, not its folder.
    Status s = AppendToFile(tmp / "missing/log", "x");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message().rfind((tmp / "missing/log") + " を開けません", 0), 0u)
        << s.error().message();
}

TEST(WriteFileAtomically, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir tmp;
    const std::string path = tmp / "copy.txt";
    ASSERT_TRUE(WriteFileAtomically(path, "a much longer first version").ok());
    ASSERT_TRUE(WriteFileAtomically(path, "second").ok());
    EXPECT_EQ(ReadBytes(path), "second");
    // DirName of any name in the temporary folder gives that folder's own path as text; "x" need
    // not exist.
    Result<std::vector<FolderEntry>> files = ListFiles(DirName(tmp / "x"));
    ASSERT_TRUE(files.ok());
    // A count of one covers both writes: a temporary file left by either would be listed too.
    ASSERT_EQ(files.value().size(), 1u);
    EXPECT_EQ(files.value()[0].name, "copy.txt");
    EXPECT_EQ(files.value()[0].size, 6u);
    EXPECT_FALSE(WriteFileAtomically(tmp / "missing/copy.txt", "x").ok());
}

TEST(StampFile, MissingIsNothingAndEveryWriteChangesTheStamp) {
    TempDir tmp;
    const std::string path = tmp / "a.txt";
    // The result has two levels: the outer one fails on an error, the inner one is empty when
    // there is no file. A missing file is therefore an answer and not an error.
    Result<std::optional<FileStamp>> none = StampFile(path);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());

    WriteBytes(path, "12345");
    const std::optional<FileStamp> first = StampFile(path).value();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 5u);
    EXPECT_EQ(first->identity, IdentifyFile(path).value());
    // Without a write in between, two stamps must be equal, or every check would look like a
    // change.
    EXPECT_EQ(StampFile(path).value(), first);

    // The same length written in place: the time tells, once the clock has moved on.
    std::filesystem::last_write_time(
        FsPath(path), std::filesystem::last_write_time(FsPath(path)) - std::chrono::seconds(10));
    // The time is set back by hand, so the test need not wait for the clock. `modified` counts
    // nanoseconds: ten seconds are 10'000'000'000, and the tolerance of 1e9 is one second.
    const std::optional<FileStamp> older = StampFile(path).value();
    EXPECT_EQ(older->size, 5u);
    // (The C runtime of the Windows build sets whole seconds.)
    EXPECT_NEAR(static_cast<double>(older->modified),
                static_cast<double>(first->modified - 10'000'000'000), 1e9);
    EXPECT_NE(older, first);

    // A replace gives another file under the same name.
    ASSERT_TRUE(WriteFileAtomically(path, "12345").ok());
    const std::optional<FileStamp> replaced = StampFile(path).value();
    // Name, bytes and size are the same as at the first write, so the identity is what shows that
    // another file took the place.
    EXPECT_NE(replaced->identity, first->identity);
}

TEST(ListFiles, PlainFilesOnlyAndAMissingFolderIsEmpty) {
    TempDir tmp;
    WriteBytes(tmp / "a.txt", "abc");
    WriteBytes(tmp / "b.meta", "");
    ASSERT_TRUE(CreateFolders(tmp / "sub").ok());
    std::vector<FolderEntry> files = ListFiles(DirName(tmp / "x")).value();
    // The order of a listing is not something to rely on, so it is sorted before the entries are
    // checked by index.
    std::sort(files.begin(), files.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "a.txt");
    EXPECT_EQ(files[0].size, 3u);
    EXPECT_EQ(files[1].name, "b.meta");
    Result<std::vector<FolderEntry>> missing = ListFiles(tmp / "missing");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing.value().empty());
}

TEST(FileLock, HeldWhileTheLockLivesAndByOneHolderOnly) {
    TempDir tmp;
    const std::string path = tmp / "owner.lock";
    EXPECT_FALSE(IsLockHeld(path));
    {
        Result<FileLock> lock = FileLock::Acquire(path);
        ASSERT_TRUE(lock.ok()) << lock.error().message();
        EXPECT_TRUE(IsLockHeld(path));
        // The second attempt comes from the same process and must fail too. A lock that the system
        // grants per process would let it through.
        EXPECT_FALSE(FileLock::Acquire(path).ok());
        // Moving hands the lock on: it stays held through `moved`, and the emptied source must not
        // release it when it is destroyed.
        FileLock moved = std::move(lock.value());
        EXPECT_TRUE(IsLockHeld(path));
    }
    EXPECT_FALSE(IsLockHeld(path));
    // An abandoned lock file is taken over.
    WriteBytes(path, "");
    // The file alone does not mean that the lock is held, so one left behind by a process that
    // ended does not block the next owner.
    EXPECT_FALSE(IsLockHeld(path));
    EXPECT_TRUE(FileLock::Acquire(path).ok());
}

}  // namespace
}  // namespace tamsor::platform
