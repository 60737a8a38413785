// Trimming by White_Space and simple lower-casing of UTF-8 text.
#include "text/fold.h"

#include <gtest/gtest.h>

namespace tamsor::text {
namespace {

TEST(TrimSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    struct {
        std::string in, out;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\r\n\v\fx\r", "x"},
        {"\xE3\x80\x80"
         "font\xC2\xA0",
         "font"},  // ideographic space, no-break space
        {"\xC2\x85"
         "x\xE2\x80\xA8",
         "x"},  // NEL, line separator
        {"\xEF\xBB\xBF"
         "key ",
         "\xEF\xBB\xBF"
         "key"},                    // a byte-order mark is not white space
        {" \xFF ", "\xFF"},         // invalid bytes are text
        {" \xE3\x80", "\xE3\x80"},  // truncated sequence at the end stays
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.out) << c.in;
}

TEST(ToLowerUtf8, MapsEachCodePointSimply) {
    EXPECT_EQ(ToLowerUtf8("FONT_Size"), "font_size");
    EXPECT_EQ(ToLowerUtf8("\xC3\x84\xCE\xA3"), "\xC3\xA4\xCF\x83");  // ÄΣ -> äσ
    EXPECT_EQ(ToLowerUtf8("\xE2\x84\xAA"), "k");                     // Kelvin sign
    EXPECT_EQ(ToLowerUtf8("a\xFF"), "a\xEF\xBF\xBD");
    EXPECT_EQ(ToLowerUtf8(""), "");
}

}  // namespace
}  // namespace tamsor::text
