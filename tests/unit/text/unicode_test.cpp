/*
 * Checks the lookups by code point for category, script, white space, printing and simple case
 * against fixed values, among them unassigned code points and characters without case.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

namespace tamsor::text {
namespace {

TEST(UnicodeTables, CategoriesScriptsAndSpaces) {
    EXPECT_EQ(GetCategory(U'A'), Category::Lu);
    EXPECT_EQ(GetCategory(U'7'), Category::Nd);
    EXPECT_EQ(GetCategory(U'_'), Category::Pc);
    EXPECT_EQ(GetCategory(0x0301), Category::Mn);
    EXPECT_EQ(GetCategory(0x20DD), Category::Me);
    EXPECT_EQ(GetCategory(0x6F22), Category::Lo);  // 漢, inside a First/Last range
    EXPECT_EQ(GetCategory(0xAC00), Category::Lo);  // 가
    EXPECT_EQ(GetCategory(0x3002), Category::Po);  // 。
    EXPECT_EQ(GetCategory(0x0378), Category::Cn);  // unassigned
    EXPECT_EQ(GetCategory(0x10FFFF), Category::Cn);
    EXPECT_EQ(GetScript(0x6F22), Script::Han);
    EXPECT_EQ(GetScript(0x3042), Script::Hiragana);
    EXPECT_EQ(GetScript(0x30A2), Script::Katakana);
    EXPECT_EQ(GetScript(0xFF71), Script::Katakana);  // half-width ｱ
    EXPECT_EQ(GetScript(0xAC00), Script::Hangul);
    EXPECT_EQ(GetScript(U'a'), Script::Other);
    for (char32_t c : {U' ', U'\t', U'\n', char32_t(0x85), char32_t(0xA0), char32_t(0x3000)}) {
        EXPECT_TRUE(IsSpace(c)) << unsigned(c);
    }
    // The zero width space is a format character and lacks the White_Space property.
    EXPECT_FALSE(IsSpace(0x200B));
    EXPECT_TRUE(IsPrint(U' '));
    // The ideographic space is white space, yet unlike U+0020 it does not count as printable.
    EXPECT_FALSE(IsPrint(0x3000));
    EXPECT_FALSE(IsPrint(U'\t'));
    EXPECT_TRUE(IsPrint(0x6F22));
}

TEST(UnicodeTables, SimpleCaseMappings) {
    EXPECT_EQ(ToLower(U'A'), U'a');
    EXPECT_EQ(ToLower(0x00C9), char32_t(0x00E9));  // É
    // A simple mapping gives one code point for one, so the combining dot that the full mapping
    // adds is left out.
    EXPECT_EQ(ToLower(0x0130), char32_t(0x0069));  // İ maps simply to i
    EXPECT_EQ(ToUpper(0x00DF), char32_t(0x00DF));  // ß has no simple upper case
    EXPECT_EQ(ToLower(0xFF21), char32_t(0xFF41));  // full-width Ａ
    // A character without case comes back unchanged.
    EXPECT_EQ(ToLower(0x6F22), char32_t(0x6F22));
}

}  // namespace
}  // namespace tamsor::text
