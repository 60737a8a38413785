// Line breaks into and out of edit controls, and U+0000.
#include "app/lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/utf.h"

namespace tamsor::app {
namespace {

TEST(NormalizeLines, EveryBreakBecomesLf) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"", ""},         {"a\r\nb\rc\nd", "a\nb\nc\nd"}, {"\r\r\n\n", "\n\n\n"},
        {"\n\r", "\n\n"},  // LF then CR are two breaks
        {"x\r", "x\n"},   {"日本\r\n語", "日本\n語"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeLines(c.in), c.want);
}

TEST(ControlText, OneCrPerBreak) {
    struct Case {
        std::string in;
        std::u16string want;
    } cases[] = {
        {"a\r\nb\nc\rd", u"a\rb\rc\rd"},
        {"\n\r\n\r", u"\r\r\r"},
        {"\r\n\n", u"\r\r"},
        {"😀\n", u"\U0001F600\r"},
        {"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(ControlText(c.in), c.want);
}

TEST(ControlText, CarriesAnUnpairedSurrogateAsTheLoneUnit) {
    // A UTF-16 file's lone surrogate reaches the control as itself and comes back unchanged.
    const std::string doc = "a\xED\xA0\x80\r\n\xED\xB0\x80";
    const std::u16string shown = ControlText(doc);
    EXPECT_EQ(shown, (std::u16string{u'a', 0xD800, u'\r', 0xDC00}));
    EXPECT_EQ(normalizeLines(text::Utf16ToWtf8(shown)), "a\xED\xA0\x80\n\xED\xB0\x80");
}

TEST(ControlText, NeverCarriesNul) {
    const std::string withNul("a\0b", 3);
    EXPECT_TRUE(ContainsNul(withNul));
    EXPECT_FALSE(ContainsNul("ab"));
    EXPECT_EQ(ControlText(withNul), u"a\uFFFDb");
}

TEST(ControlText, RoundTripsThroughNormalizeLines) {
    // What the control shows, read back as CR LF by GetWindowTextW and normalised, is the
    // document's text with LF breaks.
    const std::string doc = "一\r\n二\r三\n";
    std::u16string shown = ControlText(doc);
    std::string readBack;
    for (char16_t u : shown) readBack += u == u'\r' ? std::string("\r\n") : std::string(1, 'x');
    EXPECT_EQ(normalizeLines(readBack), "x\nx\nx\n");
}

// The one-pass conversions give what the conversions they replace give, on texts of every kind
// of unit: breaks of each form, ASCII, Japanese, pairs, lone surrogates, U+0000 and bad bytes.
TEST(ControlText, OnePassEqualsTheConversionsItReplaces) {
    std::mt19937 random(7);
    const std::string pieces[] = {"a",
                                  "\r",
                                  "\n",
                                  "\r\n",
                                  "日",
                                  "😀",
                                  std::string(1, '\0'),
                                  "\xED\xA0\x80",
                                  "\xED\xB0\x80",
                                  "\xFF",
                                  "\xE6\x97"};
    for (int round = 0; round < 500; ++round) {
        std::string doc;
        for (int i = static_cast<int>(random() % 12); i > 0; --i) doc += pieces[random() % 11];
        std::u16string units = text::Wtf8ToUtf16(doc);
        std::u16string before;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const char16_t u = units[i];
            if (u == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') ++i;
            before += u == u'\n' ? u'\r' : u == 0 ? u'\uFFFD' : u;
        }
        ASSERT_EQ(ControlText(doc), before) << doc;
        ASSERT_EQ(DocumentText(units), normalizeLines(text::Utf16ToWtf8(units))) << doc;
    }
}

}  // namespace
}  // namespace tamsor::app
