#include "text/utf.h"

#include <gtest/gtest.h>

namespace tamsor::text {
namespace {

TEST(Utf8Validity, AcceptsWellFormedAndRefusesMalformed) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii text, long enough for the eight-byte path", true},
        {"\xE3\x81\x82\xE6\xBC\xA2", true},  // あ漢
        {"\xF0\x9F\x98\x80", true},          // emoji
        {"\xEF\xBB", false},                 // truncated
        {"\xC0\xAF", false},                 // overlong
        {"\xE0\x80\xAF", false},             // overlong
        {"\xED\xA0\x80", false},             // surrogate
        {"\xF4\x90\x80\x80", false},         // above U+10FFFF
        {"\x82\xA0", false},                 // Shift-JIS あ
        {"abcdefgh\x80", false},             // lone continuation after the fast path
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

// The validator is written apart from the decoder for speed; it must agree with it on every
// lead byte followed by continuation bytes at the edges of their ranges, whole or cut short.
TEST(Utf8Validity, AgreesWithTheDecoder) {
    const auto decodesWhole = [](std::string_view s) {
        for (std::size_t i = 0; i < s.size();) {
            const Decoded d = DecodeUtf8(s, i);
            if (d.cp == kReplacement && d.len == 1) return false;
            i += d.len;
        }
        return true;
    };
    // The second byte decides overlongs, surrogates and the top of the range; the later ones
    // only whether they continue.
    const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    const unsigned char later[] = {0x41, 0x80, 0xBF, 0xC0};
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (const unsigned char b1 : edges) {
            for (const unsigned char b2 : later) {
                for (const unsigned char b3 : later) {
                    const char bytes[] = {static_cast<char>(lead), static_cast<char>(b1),
                                          static_cast<char>(b2), static_cast<char>(b3)};
                    for (std::size_t n = 1; n <= 4; ++n) {
                        // Behind eight ASCII bytes as well, past the fast path.
                        for (const std::string& s :
                             {std::string(bytes, n), "abcdefgh" + std::string(bytes, n)}) {
                            ASSERT_EQ(IsValidUtf8(s), decodesWhole(s))
                                << std::hex << lead << " " << int(b1) << " " << int(b2) << " "
                                << int(b3) << " length " << n;
                        }
                    }
                }
            }
        }
    }
}

TEST(Utf16, RoundTripsAndReplacesUnpairedSurrogates) {
    const std::string s = "a\xE3\x81\x82\xF0\x9F\x98\x80z";
    const std::u16string u = Utf8ToUtf16(s);
    EXPECT_EQ(u, (std::u16string{u'a', 0x3042, 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(Utf16ToUtf8(u), s);
    EXPECT_EQ(Utf16Length(s), 5u);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x', 0xDC00}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("\xFF"), std::u16string(1, char16_t(0xFFFD)));
}

TEST(Wtf8, CarriesUnpairedSurrogatesBothWays) {
    // What an edit control may hold: pairs, lone high and low surrogates, a low before a high.
    const std::u16string units = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0xDFFF, 0xD800};
    const std::string text = Utf16ToWtf8(units);
    EXPECT_EQ(text,
              "a\xED\xA0\x80"
              "b\xED\xB0\x80\xF0\x9F\x98\x80\xED\xBF\xBF\xED\xA0\x80");
    EXPECT_EQ(Wtf8ToUtf16(text), units);
    EXPECT_EQ(FindSurrogate(text), 1u);
    EXPECT_EQ(FindSurrogate("a\xED\x9F\xBF\xF0\x9F\x98\x80"), std::string::npos);  // U+D7FF
    EXPECT_EQ(DecodeWtf8(text, 1).cp, 0xD800u);
    EXPECT_EQ(DecodeWtf8(text, 1).len, 3u);
    // Other invalid bytes still become U+FFFD, one per byte; so does a cut-off surrogate.
    EXPECT_EQ(Wtf8ToUtf16("\xFF\xED\xA0"), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD}));
    // The plain conversions keep replacing surrogates for their callers.
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD}));
    std::string appended;
    AppendWtf8(appended, 0xDC00);
    AppendWtf8(appended, 0x110000);
    EXPECT_EQ(appended, "\xED\xB0\x80\xEF\xBF\xBD");
}

TEST(Utf8, DecodeLastStepsBackOverOneCodePoint) {
    const std::string s = "a\xE3\x81\x82\xF0\x9F\x98\x80";
    EXPECT_EQ(DecodeLastUtf8(s, s.size()).cp, 0x1F600u);
    EXPECT_EQ(DecodeLastUtf8(s, s.size()).len, 4u);
    EXPECT_EQ(DecodeLastUtf8(s, 4).cp, 0x3042u);
    EXPECT_EQ(DecodeLastUtf8(s, 1).cp, U'a');
    EXPECT_EQ(DecodeLastUtf8("\x81", 1).cp, kReplacement);
}

TEST(Utf8, CodePointsOfAText) {
    struct Case {
        std::string_view text;
        std::u32string points;
    };
    const Case cases[] = {
        {"", U""},
        {"ab\n", U"ab\n"},
        {"\xE3\x81\x82\xF0\x9F\x98\x80x", U"\u3042\U0001F600x"},
        {"a\xFF"
         "b",
         U"a\uFFFDb"},  // an invalid byte reads as U+FFFD, the rest goes on
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf32(c.text), c.points) << c.text;
}

}  // namespace
}  // namespace tamsor::text
