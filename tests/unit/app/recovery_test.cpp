// Recovery copy names, limit and the error log's entries and time stamps.
#include "app/recovery.h"
#include "app/error_log.h"

#include <gtest/gtest.h>

#include <array>

namespace tamsor::app {
namespace {

// The separator is written even when the path is empty, so an unsaved tab's key still differs by
// its title.
TEST(Recovery, KeyJoinsPathAndTitle) {
    EXPECT_EQ(RecoveryKey("", "Untitled-1"), "|Untitled-1");
    EXPECT_EQ(RecoveryKey("C:\\a.txt", "a.txt"), "C:\\a.txt|a.txt");
}

// Eight of the 32 bytes give 16 hex digits. Each byte is padded to two, so the sixth byte, 0x01,
// adds "01" and not "1".
TEST(Recovery, NameIsFirstEightDigestBytesInLowerHex) {
    // SHA-256 of "abc".
    const std::array<unsigned char, 32> digest = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea,
                                                  0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
                                                  0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c,
                                                  0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    EXPECT_EQ(RecoveryFileName(digest), "ba7816bf8f01cfea.txt");
}

// The limit of 2 * 1024 * 1024 = 2097152 bytes is inclusive, and a dirty text that is empty still
// gets a copy.
TEST(Recovery, OnlyDirtyTextsUpToTwoMebibytes) {
    EXPECT_FALSE(WantsRecovery(false, 10));
    EXPECT_TRUE(WantsRecovery(true, 0));
    EXPECT_TRUE(WantsRecovery(true, 2097152));
    EXPECT_FALSE(WantsRecovery(true, 2097153));
    EXPECT_FALSE(WantsRecovery(true, 3000000));
    // The length check before the text is read: a unit is at least one byte.
    EXPECT_TRUE(RecoveryMayFit(2097152));
    EXPECT_FALSE(RecoveryMayFit(2097153));
}

TEST(ErrorLog, Rfc3339WithZone) {
    const CivilTime t{2024, 3, 5, 14, 7, 9};
    EXPECT_EQ(Rfc3339(t, 540), "2024-03-05T14:07:09+09:00");
    EXPECT_EQ(Rfc3339(t, 0), "2024-03-05T14:07:09Z");
    // The sign stands for the whole offset: 210 minutes are 3 hours 30, written once as "-03:30".
    EXPECT_EQ(Rfc3339(t, -210), "2024-03-05T14:07:09-03:30");
}

// The offset is local minus UTC, rounded to whole minutes. In the third case the two readings are
// 59 minutes 59 seconds apart and must give 60, where dropping the seconds would give 59.
TEST(ErrorLog, OffsetAcrossDayMonthAndYear) {
    struct Case {
        CivilTime local, utc;
        int want;
    } cases[] = {
        {{2024, 1, 1, 8, 0, 0}, {2023, 12, 31, 23, 0, 0}, 540},
        {{2023, 12, 31, 20, 30, 0}, {2024, 1, 1, 0, 0, 0}, -210},
        {{2024, 3, 1, 0, 0, 59}, {2024, 2, 29, 23, 1, 0}, 60},  // straddling a second
        {{2024, 6, 1, 12, 0, 0}, {2024, 6, 1, 12, 0, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(UtcOffsetMinutes(c.local, c.utc), c.want);
}

TEST(ErrorLog, EntryFormat) {
    // The entry opens with a newline to set it off from the one before, and the stack gets a
    // closing newline.
    EXPECT_EQ(ErrorLogEntry("2024-03-05T14:07:09Z", "main", "boom", "a.exe+0x10\nb.dll+0x20"),
              "\n[2024-03-05T14:07:09Z] main: boom\na.exe+0x10\nb.dll+0x20\n");
    // A survived failure has no stack: one dated line.
    EXPECT_EQ(FailureLogEntry("2024-03-05T14:07:09+09:00", "SetTimer", "Access denied."),
              "\n[2024-03-05T14:07:09+09:00] SetTimer: Access denied.\n");
}

}  // namespace
}  // namespace tamsor::app
