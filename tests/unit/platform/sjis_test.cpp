// Shift-JIS conversion: the same answers from iconv (Linux) and code page 932 (Windows, Wine).
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "text/utf.h"

namespace tamsor::platform {
namespace {

const char* const kUnmappable = "Shift-JISに変換できない文字が含まれています";

std::string U8(std::u32string_view s) {
    std::string out;
    for (const char32_t c : s) text::AppendUtf8(out, c);
    return out;
}

struct Pair {
    std::string sjis;
    std::string utf8;
};

// Text that converts exactly both ways.
const Pair kExact[] = {
    {"", ""},
    {"plain ASCII \\ ~", "plain ASCII \\ ~"},
    {"\x82\xA0\x8A\xBF\x8E\x9A", U8(U"あ漢字")},
    {"\xB1\xDD\xDE", U8(U"ｱﾝﾞ")},                           // half-width katakana
    {"\x81\x5F\x81\x60\x81\x7C\x81\x91", U8(U"＼～－￠")},  // where code pages and JIS differ
    {"\x87\x40", U8(U"①")},                                 // NEC row 13
    {"\xFA\x5C", U8(U"纊")},                                // IBM extension
    {"\xF0\x40", U8(U"\uE000")},                            // user-defined area
    {std::string("a\0\x82\xA0", 4), U8(std::u32string(U"a\0あ", 3))},
    {"line\r\nbreaks\rkept\n", "line\r\nbreaks\rkept\n"},
};

TEST(ShiftJis, ConvertsBothWays) {
    for (const auto& c : kExact) {
        Result<std::string> decoded = decodeSJIS(c.sjis);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message();
        EXPECT_EQ(decoded.value(), c.utf8);
        Result<std::string> encoded = encodeSJIS(c.utf8);
        ASSERT_TRUE(encoded.ok()) << c.utf8 << ": " << encoded.error().message();
        EXPECT_EQ(encoded.value(), c.sjis);
    }
}

TEST(ShiftJis, DuplicateCodesDecodeAlikeAndEncodeToOne) {
    // Two codes for the same character: both read, the one Windows prefers is written.
    struct Case {
        std::string sjis;
        std::string canonical;
    } cases[] = {
        {"\xED\x40", "\xFA\x5C"},  // 纊: NEC-selected IBM extension -> IBM extension
        {"\x87\x90", "\x81\xE0"},  // ≒: NEC row 13 -> JIS row 2
    };
    for (const auto& c : cases) {
        Result<std::string> decoded = decodeSJIS(c.sjis);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decodeSJIS(c.canonical).value(), decoded.value());
        Result<std::string> encoded = encodeSJIS(decoded.value());
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.value(), c.canonical);
    }
}

TEST(ShiftJis, BadInputDecodesToReplacementCharactersWithoutFailing) {
    const struct {
        std::string sjis;
        std::string utf8;
    } cases[] = {
        {"abc\x82", U8(U"abc・")},  // lead byte cut off at the end
        {"\x85\x40z", U8(U"・z")},  // unassigned double-byte code
        {"\x82\x7Fz", U8(U"・z")},  // lead byte with an impossible second byte
        {"\x80\xA0\xFD\xFE\xFF", U8(U"\u0080\uF8F0\uF8F1\uF8F2\uF8F3")},  // lone single bytes
    };
    for (const auto& c : cases) {
        Result<std::string> decoded = decodeSJIS(c.sjis);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message();
        EXPECT_EQ(decoded.value(), c.utf8);
    }
}

TEST(ShiftJis, CharactersWithoutAnExactFormFailToEncode) {
    const std::string cases[] = {
        U8(U"日本語😀"),  // emoji
        U8(U"café"),     // no best-fit "e"
        U8(U"¥100"),     // no best-fit "\"
        U8(U"—"),        // U+2014: only a one-way mapping to the code of U+2015
        U8(U"〜"),       // U+301C wave dash
        U8(U"‖¬"),       // more one-way mappings
        U8(U"\uFFFD"),
        "valid \xFF not",  // malformed UTF-8
    };
    for (const auto& text : cases) {
        Result<std::string> encoded = encodeSJIS(text);
        ASSERT_FALSE(encoded.ok()) << text;
        EXPECT_EQ(encoded.error().message(), kUnmappable) << text;
    }
}

TEST(ShiftJis, EveryDecodableDoubleByteCodeSurvivesARoundTrip) {
    std::string all;
    int count = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            Result<std::string> decoded = decodeSJIS(code);
            ASSERT_TRUE(decoded.ok());
            if (decoded.value() == U8(U"・") && code != "\x81\x45") continue;  // unassigned
            all += decoded.value();
            ++count;
        }
    }
    EXPECT_GT(count, 9000);  // JIS X 0208, NEC and IBM extensions, user-defined area
    Result<std::string> encoded = encodeSJIS(all);
    ASSERT_TRUE(encoded.ok()) << encoded.error().message();
    Result<std::string> back = decodeSJIS(encoded.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), all);
}

}  // namespace
}  // namespace tamsor::platform
