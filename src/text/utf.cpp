// UTF-8 and UTF-16 conversion.
#include "text/utf.h"

namespace tamsor::text {

namespace {

// Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
constexpr bool IsCont(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

// Needs i < s.size(), as the first byte is read unchecked. Malformed input gives kReplacement with
// length 1, so a caller that adds len always moves on and looks at the next byte afresh.
Decoded DecodeUtf8(std::string_view s, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    const unsigned char b0 = p[i];
    if (b0 < 0x80) return {b0, 1};
    // 0x80 to 0xBF are continuation bytes without a lead, and 0xC0 and 0xC1 could only start
    // overlong forms of ASCII.
    if (b0 < 0xC2) return {kReplacement, 1};
    if (b0 < 0xE0) {
        if (i + 1 < n && IsCont(p[i + 1]))
            return {char32_t((b0 & 0x1F) << 6 | (p[i + 1] & 0x3F)), 2};
        return {kReplacement, 1};
    }
    if (b0 < 0xF0) {
        // The length test comes first so that the short circuit keeps the later reads inside the
        // text.
        if (i + 2 >= n || !IsCont(p[i + 1]) || !IsCont(p[i + 2])) return {kReplacement, 1};
        const unsigned char b1 = p[i + 1];
        if (b0 == 0xE0 && b1 < 0xA0) return {kReplacement, 1};   // overlong
        if (b0 == 0xED && b1 >= 0xA0) return {kReplacement, 1};  // surrogate
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
        return {char32_t((b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (p[i + 2] & 0x3F)), 3};
    }
    if (b0 < 0xF5) {
        if (i + 3 >= n || !IsCont(p[i + 1]) || !IsCont(p[i + 2]) || !IsCont(p[i + 3])) {
            return {kReplacement, 1};
        }
        const unsigned char b1 = p[i + 1];
        if (b0 == 0xF0 && b1 < 0x90) return {kReplacement, 1};   // overlong
        if (b0 == 0xF4 && b1 >= 0x90) return {kReplacement, 1};  // above U+10FFFF
        return {char32_t((b0 & 0x07) << 18 | (b1 & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6 |
                         (p[i + 3] & 0x3F)),
                4};
    }
    // Lead bytes from 0xF5 up cannot start a code point within U+10FFFF.
    return {kReplacement, 1};
}

// Differs from DecodeUtf8 only for ED followed by A0 to BF and a continuation byte, which yields
// the surrogate itself instead of U+FFFD.
Decoded DecodeWtf8(std::string_view s, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    if (p[i] == 0xED && i + 2 < s.size() && p[i + 1] >= 0xA0 && p[i + 1] <= 0xBF &&
        IsCont(p[i + 2])) {
        // ED A0 BD gives 0xD000 | 0x800 | 0x3D, the surrogate D83D.
        return {char32_t(0xD000 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F)), 3};
    }
    return DecodeUtf8(s, i);
}

// Needs i > 0, since i - 1 would wrap at zero.
Decoded DecodeLastUtf8(std::string_view s, std::size_t i) {
    // Step back over at most three continuation bytes to a lead byte whose sequence ends at i.
    std::size_t start = i - 1;
    // With i = 10 the walk starts at 9 and stops at 6 at the latest, as a sequence has at most
    // four bytes.
    const std::size_t lim = i >= 4 ? i - 4 : 0;
    while (start > lim && IsCont(static_cast<unsigned char>(s[start]))) --start;
    Decoded d = DecodeUtf8(s, start);
    // The sequence must end exactly at i. For the bytes 41 80 with i = 2 the walk reaches 41,
    // which decodes with length 1 and ends at 1, so the stray 80 is reported alone as U+FFFD.
    if (start + d.len == i) return {d.cp, d.len};
    return {kReplacement, 1};
}

Decoded DecodeUtf16(std::u16string_view s, std::size_t i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600.
            return {char32_t(0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00)), 2};
        }
        // Length 1 leaves the unit after an unpaired high surrogate to be decoded on its own.
        return {kReplacement, 1};
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return {kReplacement, 1};
    return {u, 1};
}

// Must accept exactly what DecodeUtf8 decodes without error, so a change to the rules belongs in
// both.
bool IsValidUtf8(std::string_view s) {
    // The rules of DecodeUtf8 written out inline: this pass runs over every file opened.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* const end = p + s.size();
    while (p < end) {
        // Fast path over ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            // Copying the bytes avoids an unaligned or wrongly typed read through p.
            __builtin_memcpy(&w, p, 8);
            // A set top bit in any of the eight bytes means non-ASCII, whatever the byte order.
            // The code below then takes one character before the fast path is tried again.
            if (w & 0x8080808080808080ull) break;
            p += 8;
        }
        // The fast path may have consumed the text exactly, and *p would then lie past its end.
        if (p >= end) break;
        const unsigned b0 = *p;
        if (b0 < 0x80) {
            ++p;
        } else if (b0 < 0xC2) {
            return false;
        } else if (b0 < 0xE0) {
            if (end - p < 2 || !IsCont(p[1])) return false;
            p += 2;
        } else if (b0 < 0xF0) {
            if (end - p < 3 || !IsCont(p[1]) || !IsCont(p[2])) return false;
            if (b0 == 0xE0 && p[1] < 0xA0) return false;   // overlong
            if (b0 == 0xED && p[1] >= 0xA0) return false;  // surrogate
            p += 3;
        } else if (b0 < 0xF5) {
            if (end - p < 4 || !IsCont(p[1]) || !IsCont(p[2]) || !IsCont(p[3])) return false;
            if (b0 == 0xF0 && p[1] < 0x90) return false;   // overlong
            if (b0 == 0xF4 && p[1] >= 0x90) return false;  // above U+10FFFF
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::u32string Utf8ToUtf32(std::string_view s) {
    std::u32string out;
    // Enough for any input, since each code point uses up at least one byte.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = DecodeUtf8(s, i);
        out.push_back(d.cp);
        i += d.len;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Values that UTF-8 cannot carry become U+FFFD, so only well-formed sequences are appended.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendWtf8(std::string& out, char32_t cp) {
    if (cp < 0xD800 || cp > 0xDFFF) {
        AppendUtf8(out, cp);
        return;
    }
    // Surrogates bypass AppendUtf8, which would replace them. D83D is written as ED A0 BD, the
    // form DecodeWtf8 reads back.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The subtraction leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, then D83D and
        // DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // UTF-16 never needs more units than the UTF-8 had bytes: four bytes make two units, and an
    // invalid byte makes one.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        const Decoded d = DecodeUtf8(s, i);
        AppendUtf16(out, d.cp);
        i += d.len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // A first guess; a unit can take up to three bytes, and the string then grows.
    out.reserve(s.size() + s.size() / 2);
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] < 0x80) {
            out.push_back(static_cast<char>(s[i]));
            ++i;
            continue;
        }
        const Decoded d = DecodeUtf16(s, i);
        AppendUtf8(out, d.cp);
        i += d.len;
    }
    return out;
}

std::string Utf16ToWtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (std::size_t i = 0; i < s.size();) {
        const char16_t u = s[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            ++i;
            continue;
        }
        const Decoded d = DecodeUtf16(s, i);
        // DecodeUtf16 reads an unpaired surrogate as U+FFFD; keep its own value instead.
        const bool lone = u >= 0xD800 && u <= 0xDFFF && d.len == 1;
        // A proper pair has length 2 and is written as one four-byte character; only unpaired
        // halves take the three-byte surrogate form.
        AppendWtf8(out, lone ? char32_t(u) : d.cp);
        i += d.len;
    }
    return out;
}

std::u16string Wtf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        const Decoded d = DecodeWtf8(s, i);
        // Pushed directly because AppendUtf16 would turn a surrogate into U+FFFD.
        if (d.cp >= 0xD800 && d.cp <= 0xDFFF) {
            out.push_back(static_cast<char16_t>(d.cp));
        } else {
            AppendUtf16(out, d.cp);
        }
        i += d.len;
    }
    return out;
}

std::size_t FindSurrogate(std::string_view s) {
    // Every encoded surrogate starts with ED, which is never a continuation byte, so a byte search
    // finds them without decoding. ED also leads U+D000 to U+D7FF, hence the range test on the
    // second byte.
    for (std::size_t i = s.find('\xED'); i != std::string_view::npos; i = s.find('\xED', i + 1)) {
        if (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0xA0 &&
            static_cast<unsigned char>(s[i + 1]) <= 0xBF &&
            IsCont(static_cast<unsigned char>(s[i + 2]))) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t Utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = DecodeUtf8(s, i);
        // Code points from U+10000 take a surrogate pair. An invalid byte counts as one unit, so
        // the total matches the length of Utf8ToUtf16's result.
        n += d.cp >= 0x10000 ? 2 : 1;
        i += d.len;
    }
    return n;
}

}  // namespace tamsor::text
