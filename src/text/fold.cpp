// Trimming and lower-casing of UTF-8 text by Unicode properties.
#include "text/fold.h"

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::text {

// White_Space is trimmed from the front first, then from the back. An all-space text ends with b
// equal to e and gives an empty view.
std::string_view TrimSpace(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e) {
        const Decoded d = DecodeUtf8(s, b);
        if (!IsSpace(d.cp)) break;
        b += d.len;
    }
    while (e > b) {
        const Decoded d = DecodeLastUtf8(s, e);
        if (!IsSpace(d.cp)) break;
        e -= d.len;
    }
    return s.substr(b, e - b);
}

std::string ToLowerUtf8(std::string_view s) {
    std::string out;
    // Only a starting size: an invalid byte grows from one byte to the three of U+FFFD.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = DecodeUtf8(s, i);
        AppendUtf8(out, ToLower(d.cp));
        i += d.len;
    }
    return out;
}

}  // namespace tamsor::text
