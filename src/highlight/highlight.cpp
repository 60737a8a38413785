// The rich-text form, the palette and roles, the occurrence search and the readable snapshot.
#include "highlight/highlight.h"

#include <algorithm>
#include <bit>

#include "text/utf.h"

#if defined(__SSE2__) || defined(_M_X64)
#define TAMSOR_SSE2 1  // x86-64 always has it
#include <emmintrin.h>
#endif

namespace tamsor::highlight {
namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

Palette EditorPalette(bool dark) {
    if (dark) return {Rgb(218, 221, 224), Rgb(24, 26, 29), Rgb(66, 75, 52)};
    return {Rgb(42, 47, 50), Rgb(248, 247, 243), Rgb(248, 232, 171)};
}

std::string_view RoleName(Role r) {
    switch (r) {
        case Role::Keyword:
            return "kw";
        case Role::Number:
            return "num";
        case Role::String:
            return "str";
        case Role::Comment:
            return "com";
        case Role::Markup:
            return "tag";
        case Role::MarkupString:
            return "attr";
        case Role::Markdown:
            return "md";
    }
    // Reached only by a value outside the enumerators, which a cast from an int could produce.
    return "?";
}

Colour RoleColour(Role r) {
    switch (r) {
        case Role::Keyword:
            return Rgb(113, 165, 241);
        case Role::Number:
            return Rgb(210, 167, 112);
        case Role::String:
            return Rgb(175, 203, 135);
        case Role::Comment:
            return Rgb(120, 145, 133);
        case Role::Markup:
            return Rgb(196, 148, 233);
        case Role::MarkupString:
            return Rgb(185, 199, 115);
        case Role::Markdown:
            return Rgb(93, 176, 209);
    }
    return 0;
}

// Folds each break to one CR in a single pass: "a\r\nb\nc" (six units) becomes "a\rb\rc" (five).
// The result is at most as long as the input, so one reserve covers all the pushes.
std::u16string RichTextUnits(std::u16string_view units) {
    std::u16string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == kCR) {
            // The LF of a pair is consumed here, or the next round would turn it into a second CR.
            // The length check covers a CR that is the last unit.
            if (i + 1 < units.size() && units[i + 1] == kLF) ++i;
            out.push_back(kCR);
        } else if (u == kLF) {
            out.push_back(kCR);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::u16string RichTextUnits(std::string_view text) {
    return RichTextUnits(text::Wtf8ToUtf16(text));
}

namespace {

// Writes the units from i on that are not plain ASCII (CR included) to d + w, up to `room`
// bytes of it, and stops at the first plain ASCII unit.
void writeOthers(std::u16string_view units, std::size_t& i, char* d, std::size_t& w,
                 std::size_t room) {
    const std::size_t n = units.size();
    // No round writes more than four bytes, so this one check covers every branch below. When it
    // fails, i still stands at the unwritten unit and ScanText grows the buffer before calling
    // again.
    while (i < n && w + 4 <= room) {
        const char16_t u = units[i];
        // Surrogates are kept out because they must be paired first. U+3042 gives E3 81 82.
        if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) {  // the common case in Japanese text
            d[w] = static_cast<char>(0xE0 | (u >> 12));
            d[w + 1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            d[w + 2] = static_cast<char>(0x80 | (u & 0x3F));
            w += 3;
            ++i;
            continue;
        }
        // Returns before i moves, so the caller resumes at this very unit.
        if (u < 0x80 && u != kCR) return;
        ++i;
        if (u == kCR) {
            // i already stands past the CR, so this looks at the unit after it.
            if (i < n && units[i] == kLF) ++i;
            d[w++] = '\n';
            continue;
        }
        char32_t cp = u;
        if (isHighSurrogate(u) && i < n && isLowSurrogate(units[i])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written below as F0 9F 98 80.
            cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                 (static_cast<char32_t>(units[i]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            cp = 0xFFFD;  // a lone surrogate: still one unit
        }
        if (cp < 0x80) {
            d[w++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            d[w++] = static_cast<char>(0xC0 | (cp >> 6));
            d[w++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            d[w++] = static_cast<char>(0xE0 | (cp >> 12));
            d[w++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            d[w++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            d[w++] = static_cast<char>(0xF0 | (cp >> 18));
            d[w++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            d[w++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            d[w++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

}  // namespace

std::string ScanText(std::u16string_view units) {
    // Written into a buffer sized for mostly ASCII text, grown (to three bytes a unit) if that
    // is not enough, and cut at the end. Plain ASCII goes sixteen units at a time; a run of
    // other units (and line breaks) one by one.
    const std::size_t n = units.size();
    std::string out;
    // 100 units start with 182 bytes; the fixed 32 lets even a tiny text pass the room check below
    // without growing.
    out.resize(n + n / 2 + 32);
    std::size_t w = 0;
    std::size_t i = 0;
    while (i < n) {
        // Three bytes a unit is the worst case, since a surrogate pair takes four bytes for two
        // units. After one growth at least 32 bytes therefore stay free to the end, and no second
        // one is needed. The data pointer and room are read again afterwards because resizing may
        // move the buffer.
        if (out.size() - w < 32) out.resize(w + 3 * (n - i) + 32);
        char* const d = out.data();
        const std::size_t room = out.size();
#if defined(TAMSOR_SSE2)
        // Selects the bits above the low seven; a unit is ASCII when all of them are zero.
        const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
        while (i + 16 <= n && w + 16 <= room) {
            const auto* at = reinterpret_cast<const __m128i*>(units.data() + i);
            const __m128i a = _mm_loadu_si128(at);
            const __m128i b = _mm_loadu_si128(at + 1);
            const __m128i bytes = _mm_packus_epi16(a, b);  // exact where the units are ASCII
            // Stored before the units are known to be plain. Only advancing w keeps the bytes; the
            // rest are overwritten later or cut off at the end.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + w), bytes);
            // The pack saturates instead of truncating, so a unit such as 0x010D becomes 0xFF and
            // cannot pass for a CR.
            const auto cr = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
            const __m128i anyHigh = _mm_and_si128(_mm_or_si128(a, b), notAscii);
            if (cr == 0 &&
                _mm_movemask_epi8(_mm_cmpeq_epi16(anyHigh, _mm_setzero_si128())) == 0xFFFF) {
                w += 16;
                i += 16;
                continue;
            }
            // One bit per unit, set for ASCII other than CR. For "ab", a CR and thirteen letters
            // it is 0xFFFB, so two units are kept. At least one of the sixteen bits is clear here,
            // so at most fifteen units are kept and units[i] below is still inside the block.
            const unsigned plain =
                ~cr & static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(
                          _mm_cmpeq_epi16(_mm_and_si128(a, notAscii), _mm_setzero_si128()),
                          _mm_cmpeq_epi16(_mm_and_si128(b, notAscii), _mm_setzero_si128()))));
            // Keep the plain units before the first other one; a line break is written here
            // and the run goes on after it.
            const auto kept = static_cast<std::size_t>(std::countr_zero(~plain));
            w += kept;
            i += kept;
            // The unit that stopped the block is either a CR, handled here, or not ASCII, which is
            // left to writeOthers.
            if (units[i] != kCR) break;
            d[w++] = '\n';
            // The next unit is looked up in the whole text, not in the block, so a CR LF split
            // between two blocks still gives one LF.
            i += i + 1 < n && units[i + 1] == kLF ? 2 : 1;
        }
#endif
        // Plain ASCII one by one (near the end), then a run of other units.
        while (i < n && w + 4 <= room && units[i] < 0x80 && units[i] != kCR) {
            d[w++] = static_cast<char>(units[i++]);
#if defined(TAMSOR_SSE2)
            // With sixteen or more units left, a plain unit gets here only when the block loop ran
            // short of room. Leaving lets the outer loop grow the buffer and go back to whole
            // blocks.
            if (i + 16 <= n) break;
#endif
        }
        writeOthers(units, i, d, w, room);
    }
    out.resize(w);
    return out;
}

// For text whose breaks are single CRs this equals the size of ScanText's result, without building
// it. A CR LF counts two bytes here but is one byte there.
std::size_t Utf8Length(std::u16string_view units) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            n += 1;
        } else if (u < 0x800) {
            n += 2;
        } else if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            n += 4;
            ++i;
        } else {
            n += 3;
        }
    }
    return n;
}

std::vector<Span> OtherOccurrences(std::u16string_view units, std::int32_t selStart,
                                   std::int32_t selEnd, int limit) {
    std::vector<Span> out;
    // The order matters: once selStart is known to be non-negative and below selEnd, selEnd is
    // positive and can be cast to an unsigned size. The needle is then at least one unit long, so
    // the scan below always advances.
    if (limit <= 0 || selStart < 0 || selStart >= selEnd ||
        static_cast<std::size_t>(selEnd) > units.size()) {
        return out;
    }
    const std::u16string_view needle = units.substr(static_cast<std::size_t>(selStart),
                                                    static_cast<std::size_t>(selEnd - selStart));
    if (needle.size() > kMaxNeedleUnits ||
        needle.find_first_of(u"\r\n") != std::u16string_view::npos) {
        return out;
    }
    const std::size_t n = needle.size();
    std::size_t j = 0;
    while (j + n <= units.size()) {
        if (units.compare(j, n, needle) != 0) {
            ++j;
            continue;
        }
        const auto start = static_cast<std::int32_t>(j);
        const auto end = static_cast<std::int32_t>(j + n);
        // A match that overlaps the selection is left out but still consumed. In "aaaa" with units
        // 1 to 3 selected, the scan finds 0 to 2 and 2 to 4; both overlap, so the result is empty.
        if (end <= selStart || start >= selEnd) {
            out.push_back({start, end});
            if (static_cast<int>(out.size()) == limit) break;
        }
        j += n;
    }
    return out;
}

// Paints are written in order over one array, so a later one replaces an earlier one unit by unit.
// With length 5, String on 0 to 4 followed by Number on 2 to 9 leaves String on units 0 and 1 and
// Number on 2 to 4.
std::vector<int> RolesPerUnit(const std::vector<Paint>& paints, std::size_t length) {
    std::vector<int> roles(length, -1);
    for (const Paint& p : paints) {
        // Both ends are brought into range before the loop; a span that is reversed or starts past
        // the text then paints nothing.
        const auto a =
            static_cast<std::size_t>(std::clamp<std::int32_t>(p.span.Start, 0, 0x7FFFFFFF));
        const auto b = std::min(length, static_cast<std::size_t>(std::max(p.span.End, 0)));
        for (std::size_t i = a; i < b; ++i) roles[i] = static_cast<int>(p.role);
    }
    return roles;
}

// Works from the resolved roles, not from the paints, so touching paints of the same role merge
// into one run and covered stretches vanish.
std::vector<Paint> PaintRuns(const std::vector<Paint>& paints, std::size_t length) {
    const std::vector<int> roles = RolesPerUnit(paints, length);
    std::vector<Paint> out;
    std::size_t i = 0;
    while (i < roles.size()) {
        std::size_t k = i;
        while (k < roles.size() && roles[k] == roles[i]) ++k;
        if (roles[i] >= 0) {
            out.push_back({{static_cast<std::int32_t>(i), static_cast<std::int32_t>(k)},
                           static_cast<Role>(roles[i])});
        }
        i = k;
    }
    return out;
}

// Cuts the text where the role changes, as PaintRuns does, but also keeps the unpainted runs so
// that the whole text appears.
std::string Snapshot(std::u16string_view units, const std::vector<Paint>& paints) {
    const std::vector<int> roles = RolesPerUnit(paints, units.size());
    std::string out;
    std::size_t i = 0;
    while (i < units.size()) {
        std::size_t k = i;
        while (k < units.size() && roles[k] == roles[i]) ++k;
        std::u16string run(units.substr(i, k - i));
        // CR is the break of the rich-text form; LF makes the snapshot read as ordinary lines.
        std::replace(run.begin(), run.end(), kCR, kLF);
        const std::string piece = text::Utf16ToWtf8(run);
        if (roles[i] < 0) {
            out += piece;
        } else {
            out += '{';
            out += RoleName(static_cast<Role>(roles[i]));
            out += ':';
            out += piece;
            out += '}';
        }
        i = k;
    }
    return out;
}

}  // namespace tamsor::highlight
