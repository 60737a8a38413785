// Finding in the files of a folder, on a temporary tree: name patterns, subfolders, the files
// skipped, decoding as the editor opens files, the hit limit, cancelling and the results text.
#include "find/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace tamsor::find {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(FindFiles, NamePatterns) {
    struct Case {
        std::string name, patterns;
        bool want;
    };
    const std::vector<Case> cases = {
        {"a.cpp", "*.cpp;*.h", true}, {"a.h", "*.cpp; *.h ", true}, {"a.hpp", "*.cpp;*.h", false},
        {"A.CPP", "*.cpp", true},     {"a.cpp", "", true},          {"a.cpp", " ; ", true},
        {"make.txt", "ma?e.*", true}, {"mae.txt", "ma?e.*", false}, {"メモ.txt", "メ*.txt", true},
        {"abc", "a*b*c", true},       {"abcb", "a*b", true},        {"ac", "a*b*c", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameMatches(c.name, c.patterns), c.want) << c.name << " " << c.patterns;
    }
}

class FindInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "sub" / "deeper");
        WriteBytes(dir / "a.txt", "needle one\nno\r\nx needle needle\n");
        // Shift-JIS "検索 needle" and UTF-16 LE with a mark: "\U0001F600needle" on line 2.
        WriteBytes(dir / "sjis.txt", "\x8C\x9F\x8D\xF5 needle\n");
        WriteBytes(dir / "sub/u16.txt",
                   std::string("\xFF\xFE", 2) +
                       std::string("a\0\r\0\n\0=\xD8\0\xDEn\0e\0e\0d\0l\0e\0", 22));
        WriteBytes(dir / "sub/deeper/code.cpp", "int needle;\n");
        WriteBytes(dir / "sub/bin.dat", std::string("needle\0\x01\x02", 9));
        // Just over the size the editor opens: skipped without being read.
        std::ofstream(std::filesystem::path(dir / "sub/big.txt"), std::ios::binary)
            .seekp(static_cast<std::streamoff>(kMaxSearchedFile))
            .put('x');
    }
    FolderResult search(FolderQuery q, std::u16string pattern, Options o = {}) {
        q.folder = Utf8Path(dir.path());
        return SearchFolder(q, Matcher(pattern, o), platform::decodeSJIS, cancel, nullptr);
    }
    static std::string Utf8Path(const std::filesystem::path& p) { return testing::Utf8Path(p); }
    // The hit's path below the folder, with '/' between names (the walk gives the system's own
    // separator: '\\' on Windows).
    std::string rel(const std::string& path) const {
        std::string r = path.substr(Utf8Path(dir.path()).size() + 1);
        std::replace(r.begin(), r.end(), '\\', '/');
        return r;
    }
    TempDir dir;
    std::atomic<bool> cancel{false};
};

TEST_F(FindInFolder, WalksDecodesAndSkips) {
    const FolderResult r = search({}, u"needle");
    std::vector<std::string> got;
    for (const Hit& h : r.hits) {
        got.push_back(rel(h.path) + ":" + std::to_string(h.line) + ":" + std::to_string(h.column) +
                      ": " + h.text);
    }
    const std::vector<std::string> want = {
        "a.txt:1:1: needle one",
        "a.txt:3:3: x needle needle",
        "a.txt:3:10: x needle needle",
        "sjis.txt:1:4: 検索 needle",
        "sub/deeper/code.cpp:1:5: int needle;",
        "sub/u16.txt:2:2: \U0001F600needle",
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(r.filesSearched, 4);
    EXPECT_EQ(r.skippedBinary, 1);
    EXPECT_EQ(r.skippedLarge, 1);
    EXPECT_FALSE(r.truncated);
    EXPECT_FALSE(r.cancelled);
}

TEST_F(FindInFolder, PatternsSubfoldersAndOptions) {
    EXPECT_EQ(search({.patterns = "*.cpp;*.h"}, u"needle").hits.size(), 1u);
    EXPECT_EQ(search({.subfolders = false}, u"needle").hits.size(), 4u);
    EXPECT_EQ(search({}, u"NEEDLE", Options{.matchCase = true}).hits.size(), 0u);
    EXPECT_EQ(search({}, u"needle\\s+n", Options{.regex = true}).hits.size(), 1u);
    EXPECT_EQ(search({}, u"(", Options{.regex = true}).hits.size(), 0u);
}

TEST_F(FindInFolder, HitLimitAndCancel) {
    std::string many;
    for (int i = 0; i < kMaxHits + 5; ++i) many += "z\n";
    WriteBytes(dir / "many.txt", many);
    const FolderResult r = search({}, u"z");
    EXPECT_EQ(r.hits.size(), static_cast<std::size_t>(kMaxHits));
    EXPECT_TRUE(r.truncated);
    EXPECT_NE(FormatResults({}, "z", r).find("10000件で打ち切りました"), std::string::npos);

    cancel = true;
    const FolderResult c = search({}, u"needle");
    EXPECT_TRUE(c.cancelled);
    EXPECT_TRUE(c.hits.empty());
}

// As the find-in-files window runs it: the walk on a worker thread, reporting progress to the
// thread that started it and cancelled from there, while that thread goes on finding with the
// find bar (a regular expression, the Unicode tables, the decoder's tables in use on both).
// Under ThreadSanitizer (scripts/tsan) this shows any state the two share without a lock.
TEST_F(FindInFolder, WorkerThreadBesideTheFindBar) {
    for (char a = 'a'; a < 'e'; ++a) {
        for (char b = '0'; b <= '9'; ++b) WriteBytes(dir / std::string{'f', a, b}, "x needle\n");
    }
    const Matcher bar(u"n(e+)dle|\\w+", Options{.regex = true});
    for (const bool cancelEarly : {false, true}) {
        std::atomic<int> progressed{0};
        FolderResult result;
        std::thread worker([&] {
            FolderQuery q;
            q.folder = Utf8Path(dir.path());
            result =
                SearchFolder(q, Matcher(u"n(e+)dle", Options{.regex = true}), platform::decodeSJIS,
                             cancel, [&](int done, int) { progressed.store(done); });
        });
        if (cancelEarly) cancel = true;
        Groups g;
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(bar.First(u"\u691c\u7d22 needle", 0, g), Outcome::Found);
        }
        worker.join();
        if (cancelEarly) {
            EXPECT_TRUE(result.cancelled || result.filesSearched == 44);
        } else {
            EXPECT_EQ(result.hits.size(), 46u);
            EXPECT_EQ(progressed.load(), 46);
        }
        cancel = false;
    }
}

TEST(FindResults, FormattedAndParsedBack) {
    FolderResult r;
    r.hits = {{"C:\\src\\a.cpp", 3, 7, "int a = 1;"},
              {"C:\\src\\a.cpp", 9, 1, "x: 1:2: y"},
              {"C:\\src\\b.h", 12, 4, ""}};
    r.filesSearched = 5;
    r.skippedBinary = 2;
    const std::string text = FormatResults({"C:\\src", "*.cpp;*.h", true}, "a", r);
    EXPECT_EQ(text,
              "「a」 C:\\src (*.cpp;*.h): 3件、5ファイルを検索\n"
              "\n"
              "C:\\src\\a.cpp:3:7: int a = 1;\n"
              "C:\\src\\a.cpp:9:1: x: 1:2: y\n"
              "\n"
              "C:\\src\\b.h:12:4: \n"
              "\n"
              "バイナリファイル 2件を除外\n");
    std::vector<std::optional<HitRef>> parsed;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t nl = text.find('\n', from);
        parsed.push_back(ParseHitLine(std::string_view(text).substr(from, nl - from)));
        from = nl + 1;
    }
    const std::vector<std::optional<HitRef>> want = {
        std::nullopt,
        std::nullopt,
        HitRef{"C:\\src\\a.cpp", 3, 7},
        HitRef{"C:\\src\\a.cpp", 9, 1},
        std::nullopt,
        HitRef{"C:\\src\\b.h", 12, 4},
        std::nullopt,
        std::nullopt,
    };
    EXPECT_EQ(parsed, want);
    EXPECT_EQ(ParseHitLine("/tmp/x:1:0: a"), std::nullopt);
    EXPECT_EQ(ParseHitLine("/tmp/x:1:2:a"), std::nullopt);
}

}  // namespace
}  // namespace tamsor::find
