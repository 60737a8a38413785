// Reading and writing the settings file text: defaults, per-key rules and the written layout.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace tamsor::settings {
namespace {

using namespace std::string_literals;

// Binary mode keeps the line endings as they are on disk, which the byte-for-byte comparisons
// need. A file that cannot be opened gives an empty string instead of an error, so tests check
// their fixture for that first.
std::string readData(const std::string& name) {
    std::ifstream in(std::string(TAMSOR_TEST_DATA_DIR) + "/settings/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Settings, DefaultsMatchTheDocumentedValues) {
    const Settings s;
    EXPECT_EQ(s.fontFace, "Cascadia Code");
    EXPECT_EQ(s.fontSize, 13);
    EXPECT_EQ(s.tabFontSize, 11);
    EXPECT_EQ(s.footerFontSize, 11);
    EXPECT_EQ(s.lineHeight, 140);
    EXPECT_EQ(s.fontQuality, 4);
    EXPECT_EQ(s.zoom, 100);
    EXPECT_EQ(s.keyMode, KeyMode::Emacs);
    EXPECT_TRUE(s.dark);
    EXPECT_FALSE(s.wrap);
    EXPECT_EQ(ParseSettings(""), Settings{});
}

TEST(Settings, WritesTheDefaultsByteForByte) {
    const std::string fixture = readData("defaults.ini");
    // An empty fixture would also parse to the defaults, so the last check below could pass
    // without the file ever having been read.
    ASSERT_FALSE(fixture.empty());
    EXPECT_EQ(FormatSettings(Settings{}), fixture);
    EXPECT_EQ(ParseSettings(fixture), Settings{});
}

// One text and the change it should make to the defaults. The whole Settings value is compared, so
// a case also fails if its text disturbs a field it does not name.
struct LineCase {
    const char* name;
    std::string content;
    std::function<void(Settings&)> expect;  // applied to the defaults
};

class SettingsLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsLines, ApplyAsDocumented) {
    Settings expected;
    GetParam().expect(expected);
    EXPECT_EQ(ParseSettings(GetParam().content), expected);
}

// Out-of-range values lie one step past a limit that the round-trip test below uses: 33 against 32
// for the font size, 49 and 301 against 50 and 300 for the zoom. A bad number or quality name
// keeps the earlier value, but a switch set to anything except "true" turns off. Most values are
// trimmed; that of key_mode is not, so " Vim" is ignored. A byte order mark becomes part of the
// first key, which then matches nothing.
const LineCase kLineCases[] = {
    {"KeyLowerCasedAndTrimmedValueTrimmed", "FONT_SIZE = 20", [](Settings& s) { s.fontSize = 20; }},
    {"EachNumericKey",
     "font_size=7\ntab_font_size=16\nfooter_font_size=9\nline_height_percent=200\nzoom_percent=50",
     [](Settings& s) {
         // The five values all differ, so a value stored in the wrong field would show.
         s.fontSize = 7, s.tabFontSize = 16, s.footerFontSize = 9, s.lineHeight = 200, s.zoom = 50;
     }},
    {"OutOfRangeIgnored",
     "font_size=33\nzoom_percent=49\nline_height_percent=99\ntab_font_size=8\nfooter_font_size=17",
     [](Settings&) {}},
    {"OutOfRangeKeepsTheEarlierLine", "zoom_percent=150\nzoom_percent=301",
     [](Settings& s) { s.zoom = 150; }},
    {"SignAllowed", "font_size=+20", [](Settings& s) { s.fontSize = 20; }},
    {"NotANumberIgnored",
     "font_size=20pt\nzoom_percent=\nline_height_percent=1 20\nfont_size=--20\nfont_size=+-20",
     [](Settings&) {}},
    {"HugeNumberIgnored", "zoom_percent=99999999999999999999999", [](Settings&) {}},
    {"KeyModeVimExactly", "key_mode=Vim", [](Settings& s) { s.keyMode = KeyMode::Vim; }},
    {"KeyModeWithLeadingSpaceIgnored", "key_mode= Vim", [](Settings&) {}},
    {"KeyModeSpaceBeforeEqualsLeavesSpaceInValue", "key_mode = Windows", [](Settings&) {}},
    {"KeyModeLowerCaseIgnored", "key_mode=vim", [](Settings&) {}},
    {"KeyModeWithCarriageReturn", "key_mode=Windows\r\n",
     [](Settings& s) { s.keyMode = KeyMode::Windows; }},
    {"DarkTrueCapitalTurnsDarkOff", "dark=True", [](Settings& s) { s.dark = false; }},
    {"DarkTrimmedTrue", "dark=  true", [](Settings&) {}},
    {"WrapTrue", "wrap=true", [](Settings& s) { s.wrap = true; }},
    {"WrapAnythingElseIsFalse", "wrap=true\nwrap=1", [](Settings&) {}},
    {"FindOptions", "find_match_case=true\nfind_whole_word= true \nfind_regex=true",
     [](Settings& s) { s.findMatchCase = s.findWholeWord = s.findRegex = true; }},
    {"FindOptionAnythingElseIsFalse", "find_regex=true\nfind_regex=yes", [](Settings&) {}},
    {"QualityClearTypeWithSpaces", "font_quality=  ClearType  ",
     [](Settings& s) { s.fontQuality = 5; }},
    {"QualityUnknownKeepsTheEarlierLine", "font_quality=pixel\nfont_quality=smooth",
     [](Settings& s) { s.fontQuality = 3; }},
    {"ByteOrderMarkHidesTheFirstLine",
     "\xEF\xBB\xBF"
     "font_size=20\nzoom_percent=150",
     [](Settings& s) { s.zoom = 150; }},
    {"LastNonEmptyFontWins",
     "font=Consolas\nfont=  Meiryo  \nfont=\nfont =", [](Settings& s) { s.fontFace = "Meiryo"; }},
    {"FontTrimmedOfIdeographicSpace", "font=\xE3\x80\x80MS Gothic\xE3\x80\x80",
     [](Settings& s) { s.fontFace = "MS Gothic"; }},
    {"SectionsNotInterpreted", "[somewhere]\nfont_size=20\n[editor]",
     [](Settings& s) { s.fontSize = 20; }},
    {"LinesWithoutEqualsAndUnknownKeysIgnored", "; font_size 20\n\nfont_size\nfontsize=20\n=20",
     [](Settings&) {}},
    {"ValueMayHoldEquals", "font=A=B", [](Settings& s) { s.fontFace = "A=B"; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             // The name becomes part of the test's name, so googletest needs it
                             // unique and made of letters and digits only.
                             return std::string(info.param.name);
                         });

TEST(Settings, ApplyingKeepsFieldsTheFileDoesNotMention) {
    Settings s;
    s.fontFace = "Consolas";
    s.zoom = 200;
    s.dark = false;
    // ApplySettingsText() changes the given settings in place, where ParseSettings() starts from
    // the defaults. The three values set above differ from the defaults, so a reset would be
    // noticed.
    ApplySettingsText("font_size=20\n", s);
    EXPECT_EQ(s.fontFace, "Consolas");
    EXPECT_EQ(s.zoom, 200);
    EXPECT_FALSE(s.dark);
    EXPECT_EQ(s.fontSize, 20);
}

TEST(Settings, WritingAHandEditedFileDropsCommentsUnknownKeysAndOrder) {
    const std::string hand = readData("hand_edited.ini");
    ASSERT_FALSE(hand.empty());
    // The text passes through a Settings value, which has no place for comments, unknown keys or
    // line order, so they cannot survive the writing.
    EXPECT_EQ(FormatSettings(ParseSettings(hand)), readData("hand_edited_written.ini"));
}

TEST(Settings, WrittenFilesReadBackToTheSameSettings) {
    // Several fields sit at the edge of their range, such as 32, 100 and 300, to show that the
    // limits themselves are accepted on reading. Together with `b` and the defaults, the loop
    // covers the three key modes and the qualities 3, 4 and 5.
    Settings a;
    a.fontFace = "Yu Gothic UI";
    a.fontSize = 32;
    a.tabFontSize = 9;
    a.footerFontSize = 16;
    a.lineHeight = 100;
    a.fontQuality = 5;
    a.zoom = 300;
    a.keyMode = KeyMode::Vim;
    a.dark = false;
    a.wrap = true;
    a.findMatchCase = true;
    a.findRegex = true;
    Settings b;
    b.findWholeWord = true;
    b.fontQuality = 3;
    b.keyMode = KeyMode::Windows;
    b.zoom = 50;
    for (const Settings& s : {a, b, Settings{}}) EXPECT_EQ(ParseSettings(FormatSettings(s)), s);
}

TEST(Settings, QualityIsWrittenByName) {
    // 0 has no name of its own and is written as the default, so it reads back as 4. This is the
    // one value here that does not survive a round trip.
    struct {
        int quality;
        std::string line;
    } cases[] = {{3, "font_quality=pixel\n"},
                 {4, "font_quality=grayscale\n"},
                 {5, "font_quality=cleartype\n"},
                 {0, "font_quality=grayscale\n"}};
    for (const auto& c : cases) {
        Settings s;
        s.fontQuality = c.quality;
        // Each expected line ends in its line break, so a longer value that merely begins the same
        // would not match.
        EXPECT_NE(FormatSettings(s).find(c.line), std::string::npos) << c.quality;
    }
}

// The settings file as the start finds it: read whole, refused whole (the settings stay as they
// were) or read but for a last line that was cut short.
TEST(SettingsFile, BadFilesAreRefusedOrCutAndSayWhat) {
    Settings custom;
    custom.fontSize = 20;
    custom.zoom = 150;
    custom.dark = true;
    custom.wrap = true;
    const std::string whole = FormatSettings(custom);
    // Everything before the wrap line, including the zoom of 150. The cut cases append a damaged
    // form of that line, so only the end of the text is at fault.
    const std::string upToWrap = whole.substr(0, whole.find("wrap=true"));
    struct Case {
        const char* name;
        std::string bytes;
        std::string_view problem;  // empty: read whole
        int fontSize;              // what the reading leaves in the settings
        bool wrap;
    };
    // A last line without a break passes if it is whole: "wrap=true" and the unknown "mine=1" do,
    // "wrap=tr" and "font_size=2" do not. The binary case needs its `s` suffix, or the text would
    // end at the first zero byte. The text that is too large is otherwise valid, just a long
    // comment, so its size alone gets it refused.
    const Case cases[] = {
        {"as written", whole, "", 20, true},
        {"empty", "", "", 13, false},
        {"a last line without a break, whole", "[editor]\nfont_size=20\nwrap=true", "", 20, true},
        {"a last comment without a break", "font_size=20\n; note", "", 20, false},
        {"an unknown last key without a break", "font_size=20\nmine=1", "", 20, false},
        {"cut in a value", upToWrap + "wrap=tr", kSettingsCutShort, 20, false},
        {"cut after the equals sign", upToWrap + "wrap=", kSettingsCutShort, 20, false},
        {"cut in a key", upToWrap + "wra", kSettingsCutShort, 20, false},
        {"cut in a number", "font_size=2", kSettingsCutShort, 13, false},
        {"cut in the section line", "; Portable\n[edi", kSettingsCutShort, 13, false},
        {"binary",
         "\x7f"
         "ELF\x02\x01\x00\x00"
         "font_size=20\n"s,
         kSettingsNotText, 13, false},
        {"not UTF-8", "font=\x83\x81\x83\x43\x83\x8a\x83\x49\nfont_size=20\n", kSettingsNotText, 13,
         false},
        {"too large", whole + std::string(kMaxSettingsBytes, ';') + "\n", kSettingsTooLarge, 13,
         false},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh defaults, so 13 and false in the table mean that the text
        // left the field alone.
        Settings s;
        EXPECT_EQ(ApplySettingsFile(c.bytes, s), c.problem) << c.name;
        EXPECT_EQ(s.fontSize, c.fontSize) << c.name;
        EXPECT_EQ(s.wrap, c.wrap) << c.name;
        // Every problem but a cut refuses the whole text, even where a good font_size line follows
        // the bad bytes.
        if (c.problem != kSettingsCutShort && !c.problem.empty()) {
            EXPECT_EQ(s, Settings()) << c.name << ": a refused file changes nothing";
        }
        // A font size of 20 picks out the cut cases built on `upToWrap`, the ones with a zoom line
        // before the cut.
        if (c.problem == kSettingsCutShort && c.fontSize == 20) {
            EXPECT_EQ(s.zoom, 150) << c.name << ": the lines before the cut apply";
        }
    }
}

}  // namespace
}  // namespace tamsor::settings
