// The metadata kept beside a recovery copy and which copies are offered at the next start.
#include <gtest/gtest.h>

#include <map>

#include "app/recovery.h"

#include <algorithm>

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

TEST(RecoveryOffers, AnEmptyFolderOffersNothing) {
    EXPECT_TRUE(Folder{}.offers().empty());
}

}  // namespace
}  // namespace tamsor::app
