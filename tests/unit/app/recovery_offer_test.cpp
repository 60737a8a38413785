// The metadata kept beside a recovery copy and which copies are offered at the next start.
#include <gtest/gtest.h>

#include <map>

#include "app/recovery.h"
#include "platform/platform.h"

#include <algorithm>
#include <set>

namespace tamsor::app {
namespace {

RecoveryMeta Sample() {
    return {"C:\\作業\\a.txt",           "a.txt",           "Shift-JIS", "CRLF",
            "2026-12-15T23:10:00+09:00", "00112233aabbccdd"};
}

TEST(RecoveryMeta, ReadsBackWhatWasWrittenEvenWithAwkwardCharacters) {
    RecoveryMeta odd = Sample();
    odd.path = "C:\\dir\\n\\x=y";  // a backslash before "n" is not a line break
    odd.title = "line\none\r\\";
    odd.owner = "";
    for (const RecoveryMeta& meta : {Sample(), odd}) {
        Result<RecoveryMeta> back = ParseRecoveryMeta(FormatRecoveryMeta(meta));
        ASSERT_TRUE(back.ok()) << FormatRecoveryMeta(meta);
        EXPECT_EQ(back.value().path, meta.path);
        EXPECT_EQ(back.value().title, meta.title);
        EXPECT_EQ(back.value().encoding, meta.encoding);
        EXPECT_EQ(back.value().newline, meta.newline);
        EXPECT_EQ(back.value().time, meta.time);
        EXPECT_EQ(back.value().owner, meta.owner);
    }
    // One line per field: a title with a line break cannot add a field of its own.
    const std::string text = FormatRecoveryMeta(odd);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
}

TEST(RecoveryMeta, BrokenTextsAreRefused) {
    const std::string good = FormatRecoveryMeta(Sample());
    const std::string cases[] = {
        "",
        "some other file\n",
        good.substr(0, good.find("owner=")),                         // a field missing
        good.substr(0, good.size() / 2),                             // cut off inside a line
        std::string(good).replace(good.find("a.txt"), 5, "a\\q"),    // an unknown escape
        std::string(good).replace(good.find("title="), 6, "title"),  // no "="
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(ParseRecoveryMeta(text).ok()) << text;
    }
}

TEST(RecoveryMeta, NamesBesideTheCopy) {
    EXPECT_EQ(RecoveryMetaName("0123456789abcdef.txt"), "0123456789abcdef.meta");
    EXPECT_TRUE(IsRecoveryCopyName("0123456789abcdef.txt"));
    EXPECT_FALSE(IsRecoveryCopyName("0123456789ABCDEF.txt"));
    EXPECT_FALSE(IsRecoveryCopyName("0123456789abcdef.meta"));
    EXPECT_FALSE(IsRecoveryCopyName("0123456789abcde.txt"));
    EXPECT_FALSE(IsRecoveryCopyName(".tamsor-123.tmp"));
    EXPECT_EQ(InstanceLockName("00112233aabbccdd"), "00112233aabbccdd.lock");
}

// A recovery folder as the start-up sees it: files with sizes, metadata texts, live owners.
struct Folder {
    std::vector<std::pair<std::string, std::uint64_t>> files;
    std::map<std::string, std::string> metas;
    std::vector<std::string> running;

    void copy(const std::string& stem, std::uint64_t size,
              const std::optional<RecoveryMeta>& meta) {
        files.emplace_back(stem + ".txt", size);
        if (meta) {
            files.emplace_back(stem + ".meta", 100);
            metas[stem + ".meta"] = FormatRecoveryMeta(*meta);
        }
    }

    std::vector<RecoveryOffer> offers() const {
        return RecoveryOffers(
            files,
            [&](const std::string& name) -> std::optional<std::string> {
                const auto it = metas.find(name);
                if (it == metas.end()) return std::nullopt;
                return it->second;
            },
            [&](const std::string& owner) {
                return std::find(running.begin(), running.end(), owner) != running.end();
            });
    }
};

RecoveryMeta At(std::string time, std::string owner, std::string title) {
    RecoveryMeta m = Sample();
    m.time = std::move(time);
    m.owner = std::move(owner);
    m.title = std::move(title);
    return m;
}

TEST(RecoveryOffers, CopiesOfRunningEditorsAreNotOfferedAndTheRestNewestFirst) {
    Folder f;
    f.copy("aaaaaaaaaaaaaaaa", 10, At("2026-12-15T10:00:00Z", "dead1", "old"));
    f.copy("bbbbbbbbbbbbbbbb", 20, At("2026-12-15T12:00:00Z", "dead2", "new"));
    f.copy("cccccccccccccccc", 30, At("2026-12-15T13:00:00Z", "alive", "busy"));
    f.copy("dddddddddddddddd", 40, std::nullopt);      // written before metadata existed
    f.files.emplace_back("eeeeeeeeeeeeeeee.meta", 5);  // metadata whose copy is gone
    f.files.emplace_back("alive.lock", 0);
    f.files.emplace_back(".tamsor-77.tmp", 9);
    f.running = {"alive"};

    const std::vector<RecoveryOffer> offers = f.offers();
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].meta->title, "new");
    EXPECT_EQ(offers[0].size, 20u);
    EXPECT_EQ(offers[1].meta->title, "old");
    EXPECT_EQ(offers[2].copyName, "dddddddddddddddd.txt");
    EXPECT_FALSE(offers[2].meta.has_value());
}

TEST(RecoveryOffers, ABrokenMetadataFileStillOffersItsCopyByName) {
    Folder f;
    f.copy("aaaaaaaaaaaaaaaa", 10, At("2026-12-15T10:00:00Z", "alive", "x"));
    f.metas["aaaaaaaaaaaaaaaa.meta"] = "garbage";
    f.running = {"alive"};
    const std::vector<RecoveryOffer> offers = f.offers();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].copyName, "aaaaaaaaaaaaaaaa.txt");
    EXPECT_FALSE(offers[0].meta.has_value());
}

std::string NameOf(const std::string& key) {
    return RecoveryFileName(platform::Sha256(key));
}

TEST(RecoveryNames, EachTabOfEachEditorHasItsOwnCopyApartFromKeptOnes) {
    // Two editors beside one executable on the same file, a second tab, and the copy a crashed
    // editor of an earlier version left for that file: four names, all copy names.
    const std::string names[] = {
        NameOf(TabRecoveryKey("00112233aabbccdd", 1)),
        NameOf(TabRecoveryKey("99887766aabbccdd", 1)),
        NameOf(TabRecoveryKey("00112233aabbccdd", 2)),
        NameOf(RecoveryKey("C:\\memo.txt", "memo.txt")),
    };
    EXPECT_EQ(std::set<std::string>(std::begin(names), std::end(names)).size(), 4u);
    for (const std::string& name : names) EXPECT_TRUE(IsRecoveryCopyName(name)) << name;
    // The same tab keeps its name (a later copy replaces its own earlier one).
    EXPECT_EQ(NameOf(TabRecoveryKey("00112233aabbccdd", 1)), names[0]);
    EXPECT_NE(TabRecoveryKey("1", 23), TabRecoveryKey("12", 3));
}

TEST(RecoveryOffers, EveryKeptCopyOfOneFileIsOfferedOldNamesIncluded) {
    // One file: a copy under the name earlier versions gave, the copy of a later editor that
    // crashed too, and the copy of the editor running now (not offered to the one starting).
    Folder f;
    const std::string legacy = NameOf(RecoveryKey(Sample().path, Sample().title));
    f.copy(legacy.substr(0, 16), 10, At("2026-12-15T10:00:00+09:00", "dead1", "a.txt"));
    f.copy(NameOf(TabRecoveryKey("dead2", 1)).substr(0, 16), 11,
           At("2026-12-15T11:00:00+09:00", "dead2", "a.txt"));
    f.copy(NameOf(TabRecoveryKey("alive", 1)).substr(0, 16), 12,
           At("2026-12-15T12:00:00+09:00", "alive", "a.txt"));
    f.running = {"alive"};
    const std::vector<RecoveryOffer> offers = f.offers();
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].size, 11u);
    EXPECT_EQ(offers[1].copyName, legacy);
    EXPECT_EQ(offers[1].meta->path, Sample().path);
}

TEST(RecoveredPlace, AnOpenFileGetsItsCopyBesideItAsANewDocument) {
    struct Case {
        std::string_view what, path, title;
        bool open;
        RecoveredPlace want;
    };
    const Case cases[] = {
        {"file not open", "C:\\a.txt", "a.txt", false, {"C:\\a.txt", "a.txt"}},
        {"file open", "C:\\a.txt", "a.txt", true, {"", "a.txt (復元)"}},
        {"never saved", "", "Untitled-1", false, {"", "Untitled-1"}},
    };
    for (const Case& c : cases) {
        const RecoveredPlace got = PlaceRecovered(c.path, c.title, c.open);
        EXPECT_EQ(got.path, c.want.path) << c.what;
        EXPECT_EQ(got.title, c.want.title) << c.what;
    }
}

TEST(RecoveryOffers, AnEmptyFolderOffersNothing) {
    EXPECT_TRUE(Folder{}.offers().empty());
}

}  // namespace
}  // namespace tamsor::app
