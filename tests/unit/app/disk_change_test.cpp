// Noticing files changed by other programs: the decisions, with a fake clock and fake stamps.
#include "app/disk_change.h"

#include <gtest/gtest.h>

namespace tamsor::app {
namespace {

using platform::FileStamp;

constexpr std::int64_t kSecond = 1'000'000'000;

FileStamp Stamp(std::uint64_t size, std::int64_t modified, std::uint64_t index = 7) {
    return FileStamp{size, modified, {1, index}};
}

// The file was last written at 100 s; the editor looked at it at `takenAt`.
DiskState Known(std::int64_t takenAt) {
    return DiskState{Stamp(10, 100 * kSecond), takenAt, std::nullopt};
}

TEST(DiskChange, ComparesSizeTimeAndIdentityAndDistrustsAFreshStamp) {
    struct Case {
        const char* what;
        DiskState state;
        std::optional<FileStamp> now;
        DiskChange want;
    } cases[] = {
        {"untouched", Known(200 * kSecond), Stamp(10, 100 * kSecond), DiskChange::Same},
        {"another length", Known(200 * kSecond), Stamp(11, 100 * kSecond), DiskChange::Changed},
        {"a later time", Known(200 * kSecond), Stamp(10, 150 * kSecond), DiskChange::Changed},
        {"an earlier time (restored from a backup)", Known(200 * kSecond), Stamp(10, 50 * kSecond),
         DiskChange::Changed},
        {"replaced by another file", Known(200 * kSecond), Stamp(10, 100 * kSecond, 8),
         DiskChange::Changed},
        {"deleted", Known(200 * kSecond), std::nullopt, DiskChange::Gone},
        {"looked at within the resolution", Known(101 * kSecond), Stamp(10, 100 * kSecond),
         DiskChange::Unsure},
        {"looked at just after the resolution", Known(102 * kSecond + 1), Stamp(10, 100 * kSecond),
         DiskChange::Same},
        {"no file then, none now", DiskState{}, std::nullopt, DiskChange::Same},
        {"no file then, one now", DiskState{}, Stamp(1, 5 * kSecond), DiskChange::Changed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareStamp(c.state, c.now), c.want) << c.what;
    }
}

TEST(DiskChange, ASaveAsksOnlyOverAnotherProgramsChange) {
    EXPECT_EQ(BeforeSave(DiskChange::Same), SaveCheck::Proceed);
    EXPECT_EQ(BeforeSave(DiskChange::Gone), SaveCheck::Proceed);  // written again
    EXPECT_EQ(BeforeSave(DiskChange::Changed), SaveCheck::AskOverwrite);
}

TEST(DiskChange, ActivationReloadsQuietlyOrAsksOncePerChange) {
    const DiskState state = Known(200 * kSecond);
    const FileStamp changed = Stamp(12, 300 * kSecond);
    EXPECT_EQ(OnActivate(DiskChange::Same, false, state, state.known), ActivateAction::Nothing);
    EXPECT_EQ(OnActivate(DiskChange::Gone, true, state, std::nullopt), ActivateAction::Nothing);
    EXPECT_EQ(OnActivate(DiskChange::Changed, false, state, changed),
              ActivateAction::ReloadQuietly);
    EXPECT_EQ(OnActivate(DiskChange::Changed, true, state, changed), ActivateAction::AskReload);

    // The user kept the edits over this change: not asked again, but asked over the next one.
    DiskState kept = state;
    kept.dismissed = changed;
    EXPECT_EQ(OnActivate(DiskChange::Changed, true, kept, changed), ActivateAction::Nothing);
    EXPECT_EQ(OnActivate(DiskChange::Changed, true, kept, Stamp(13, 400 * kSecond)),
              ActivateAction::AskReload);
    // Keeping the edits does not make a save quiet: the file still differs from what was read.
    EXPECT_EQ(BeforeSave(CompareStamp(kept, changed)), SaveCheck::AskOverwrite);
}

}  // namespace
}  // namespace tamsor::app
