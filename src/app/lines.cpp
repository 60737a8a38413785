// Line-break conversions for edit controls.
#include "app/lines.h"

#include "text/utf.h"

namespace tamsor::app {

// Output is never longer than the input, so the one reserve is enough.
std::string normalizeLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Only an LF directly after the CR is swallowed: "\r\r\n" gives two breaks, one for
            // the lone CR and one for the pair.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ContainsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::u16string ControlText(std::string_view utf8) {
    // One pass with one reserve: a byte never makes more than one unit (a four-byte sequence
    // makes two).
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // Breaks and U+0000 are all handled in this branch, since bytes below 0x80 do not occur
        // inside a multi-byte sequence.
        if (b < 0x80) {
            ++i;
            if (b == '\r' || b == '\n') {
                out += u'\r';
                // The LF of a pair is skipped here, or it would make a second CR: "a\r\nb\n"
                // becomes a, CR, b, CR.
                if (b == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            } else {
                out += b == 0 ? u'\uFFFD' : static_cast<char16_t>(b);
            }
            continue;
        }
        const text::Decoded d = text::DecodeWtf8(utf8, i);
        // A decoded surrogate is stored as the bare unit, which DocumentText turns back into the
        // same three bytes.
        if (d.cp >= 0xD800 && d.cp <= 0xDFFF) {
            out += static_cast<char16_t>(d.cp);
        } else {
            text::AppendUtf16(out, d.cp);
        }
        i += d.len;
    }
    return out;
}

std::string DocumentText(std::u16string_view units) {
    std::string out;
    // An estimate, not a bound: one unit can need three bytes, as in Japanese text, and the string
    // then grows by itself.
    out.reserve(units.size() + units.size() / 2);
    for (std::size_t i = 0; i < units.size();) {
        const char16_t u = units[i];
        if (u < 0x80) {
            ++i;
            if (u == u'\r') {
                out += '\n';
                if (i < units.size() && units[i] == u'\n') ++i;
            } else {
                out += static_cast<char>(u);
            }
            continue;
        }
        // A surrogate decoded with length 1 found no partner. Its own value `u` is written then,
        // not the decoder's result, so that the round trip with ControlText loses nothing.
        const text::Decoded d = text::DecodeUtf16(units, i);
        // An unpaired surrogate keeps its own value (text::Utf16ToWtf8).
        const bool lone = u >= 0xD800 && u <= 0xDFFF && d.len == 1;
        text::AppendWtf8(out, lone ? char32_t(u) : d.cp);
        i += d.len;
    }
    return out;
}

}  // namespace tamsor::app
