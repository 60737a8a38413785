// EUC-JP and ISO-2022-JP from the generated JIS tables.
#include "document/jis.h"

#include <cstdint>
#include <vector>

#include "document/jis_tables.h"
#include "text/utf.h"

namespace tamsor::document {

namespace {

using jis_tables::kJis0208;
using jis_tables::kJis0212;
using jis_tables::kPlaneSize;

// Indices computed in this code stop at 93 * 94 + 93 = 8835, so the top bit is free to tell the
// two planes apart.
constexpr std::uint16_t k0212 = 0x8000;  // marks a JIS X 0212 index in the reverse table
constexpr char32_t kHalfKanaFirst = 0xFF61;
constexpr char32_t kHalfKanaLast = 0xFF9F;

// Character to code: 0 for none, index + 1 for JIS X 0208, k0212 | index for JIS X 0212. The
// first code of a character wins: JIS X 0208 in order (standard rows before NEC row 13 and
// rows 89 to 92), then JIS X 0212. ASCII characters are never taken by a table.
const std::vector<std::uint16_t>& Reverse() {
    // Built on the first call and shared by all later ones. It has 65536 entries, so any 16-bit
    // value can index it; a code point must be checked against 0x10000 first.
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> r(0x10000, 0);
        for (int i = 0; i < kPlaneSize; ++i) {
            const std::uint16_t u = kJis0208[i];
            // The + 1 keeps index 0 distinct from "no code". Empty table entries fall under the
            // 0x80 test.
            if (u >= 0x80 && r[u] == 0) r[u] = static_cast<std::uint16_t>(i + 1);
        }
        for (int i = 0; i < kPlaneSize; ++i) {
            const std::uint16_t u = kJis0212[i];
            // No + 1 is needed here, since the flag already makes index 0 nonzero. A character JIS
            // X 0208 has taken keeps its code from the first loop.
            if (u >= 0x80 && r[u] == 0) r[u] = static_cast<std::uint16_t>(k0212 | i);
        }
        return r;
    }();
    return table;
}

// The character of JIS X 0208 index i, or 0 when it has none or is a later duplicate.
char32_t Char0208(const std::vector<std::uint16_t>& rev, int i) {
    // A code counts as a character only when the reverse table leads back to it. This is what
    // makes decoded text encode to the same bytes: if indices 10 and 20 held one character, the
    // table would store 11, and index 20 would give 0.
    const std::uint16_t u = kJis0208[i];
    return u >= 0x80 && rev[u] == i + 1 ? u : 0;
}

// Also 0 for a character that JIS X 0208 has, because the encoder would write that one in two
// bytes instead of three.
char32_t Char0212(const std::vector<std::uint16_t>& rev, int i) {
    const std::uint16_t u = kJis0212[i];
    return u >= 0x80 && rev[u] == (k0212 | i) ? u : 0;
}

bool RareAscii(unsigned char b) {
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F;
}

bool IsHigh(unsigned char b) {
    return b >= 0xA1 && b <= 0xFE;
}

// One step of EUC-JP at p[i]: the character (U+FFFD for bytes that are none), its JIS X 0208
// row (0 otherwise) and its length.
struct Step {
    char32_t cp;
    int row;
    std::size_t len;
};

// Needs i < n. The length is at least 1, so a caller's loop moves forward, and bytes past n are
// not read. DecodeEucJp and EucJpCharLength both use this step, which keeps their character
// boundaries the same.
Step EucStep(const std::vector<std::uint16_t>& rev, const unsigned char* p, std::size_t n,
             std::size_t i) {
    const unsigned char b = p[i];
    if (b < 0x80) return {b, 0, 1};
    if (b == 0x8E) {
        if (i + 1 < n && p[i + 1] >= 0xA1 && p[i + 1] <= 0xDF) {
            // Example: 0x8E 0xB1 gives U+FF61 + 0x10 = U+FF71.
            return {kHalfKanaFirst + (p[i + 1] - 0xA1), 0, 2};
        }
        // Just the lead byte is consumed, so an ASCII letter or line break after a broken lead is
        // still read as itself.
        return {text::kReplacement, 0, 1};
    }
    if (b == 0x8F) {
        if (i + 2 < n && IsHigh(p[i + 1]) && IsHigh(p[i + 2])) {
            const char32_t cp = Char0212(rev, (p[i + 1] - 0xA1) * 94 + (p[i + 2] - 0xA1));
            // A well-formed triple with no character is consumed whole and gives one U+FFFD. Row 0
            // makes any character found here count as rare.
            return {cp ? cp : text::kReplacement, 0, 3};
        }
        return {text::kReplacement, 0, 1};
    }
    if (IsHigh(b) && i + 1 < n && IsHigh(p[i + 1])) {
        // Example: 0xA4 0xA2 gives 3 * 94 + 1 = 283, cell 2 of row 4. The row returned below is
        // counted from 1, hence 0xA0 there and 0xA1 here.
        const int index = (b - 0xA1) * 94 + (p[i + 1] - 0xA1);
        const char32_t cp = Char0208(rev, index);
        return {cp ? cp : text::kReplacement, cp ? b - 0xA0 : 0, 2};
    }
    return {text::kReplacement, 0, 1};
}

// An error adds to both counters, so unreadable bytes also weigh against an encoding when rare
// counts are compared.
void Count(JisText& out, const Step& s) {
    if (s.cp == text::kReplacement) {
        ++out.errors;
        ++out.rare;
    } else if (s.cp >= 0x80 ? RareJisCode(s.row, s.cp)
                            : RareAscii(static_cast<unsigned char>(s.cp))) {
        ++out.rare;
    }
}

// Appends code point cp (below U+10000) as UTF-8.
inline void Put(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

Error NoForm(std::string_view encoding) {
    return Error("この文字コードで保存できない文字が含まれています: " + std::string(encoding));
}

}  // namespace

// Row 0 lies outside both ranges, so a non-ASCII character without a JIS X 0208 row comes out
// rare.
bool RareJisCode(int row, char32_t cp) {
    if (cp < 0x80) return RareAscii(static_cast<unsigned char>(cp));
    return !((row >= 1 && row <= 5) || (row >= 16 && row <= 47));
}

JisText DecodeEucJp(std::string_view bytes) {
    const std::vector<std::uint16_t>& rev = Reverse();
    JisText out;
    // A two-byte character usually becomes three bytes of UTF-8, hence one and a half times the
    // input. This is a starting size, not a limit: a single bad byte also becomes three.
    out.text.reserve(bytes.size() + bytes.size() / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            // A run of ASCII at once.
            std::size_t j = i;
            while (j < n && p[j] < 0x80) {
                if (RareAscii(p[j])) ++out.rare;
                ++j;
            }
            out.text.append(bytes.data() + i, j - i);
            i = j;
            continue;
        }
        const Step s = EucStep(rev, p, n, i);
        Count(out, s);
        Put(out.text, s.cp);
        i += s.len;
    }
    return out;
}

// Needs i < bytes.size(), and i must be at the start of a character, since a trail byte looks just
// like a lead byte.
std::size_t EucJpCharLength(std::string_view bytes, std::size_t i) {
    return EucStep(Reverse(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), i)
        .len;
}

// Expects the length EucJpCharLength gave for the same place. Example: 0xA4 at the end of the
// bytes has length 1 and is dangling; 0x80, 0xA0 and 0xFF can start nothing and give false.
bool EucJpDanglingLead(std::string_view bytes, std::size_t i, std::size_t length) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    return length == 1 && (b == 0x8E || b == 0x8F || IsHigh(b));
}

JisText DecodeIso2022Jp(std::string_view bytes) {
    const std::vector<std::uint16_t>& rev = Reverse();
    enum class Mode { Ascii, Roman, Kana, J0208, J0212 };
    JisText out;
    out.text.reserve(bytes.size() * 3 / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    Mode mode = Mode::Ascii;
    bool shifted = false;  // a shift was read and no character after it yet
    // Returns the length so that the caller can record the error and advance in one statement. The
    // mode is left as it was, so the bytes that follow are still read in the current character
    // set.
    auto bad = [&](std::size_t len) {
        Put(out.text, text::kReplacement);
        ++out.errors;
        ++out.rare;
        out.canonical = false;  // the encoder writes no such bytes
        shifted = false;
        return len;
    };
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b == 0x1B) {
            struct Shift {
                std::string_view seq;
                Mode mode;
                bool canonical;
            };
            static constexpr Shift kShifts[] = {
                {"\x1B(B", Mode::Ascii, true},   {"\x1B$B", Mode::J0208, true},
                {"\x1B(J", Mode::Roman, false},  {"\x1B(I", Mode::Kana, false},
                {"\x1B$@", Mode::J0208, false},  {"\x1B$(D", Mode::J0212, false},
                {"\x1B$(B", Mode::J0208, false},
            };
            const Shift* found = nullptr;
            // No sequence is the start of another, so the order of the list does not affect the
            // match. Near the end substr returns fewer bytes, and a cut-off sequence matches
            // nothing.
            for (const Shift& s : kShifts) {
                if (bytes.substr(i, s.seq.size()) == s.seq) {
                    found = &s;
                    break;
                }
            }
            if (!found) {
                // The ESC alone becomes U+FFFD; the rest of the unknown sequence is read as
                // ordinary bytes in the current mode.
                i += bad(1);
                continue;
            }
            // The encoder shifts only when the next character needs it. A shift to the mode
            // already set, or one straight after another shift, therefore cannot be its output.
            if (!found->canonical || found->mode == mode || shifted) out.canonical = false;
            mode = found->mode;
            shifted = true;
            i += found->seq.size();
            continue;
        }
        if (b >= 0x80) {
            i += bad(1);
            continue;
        }
        if (b == '\r' || b == '\n') {
            // A line break ends any shift: each line reads alone.
            if (mode != Mode::Ascii) out.canonical = false;
            mode = Mode::Ascii;
            out.text.push_back(static_cast<char>(b));
            shifted = false;
            ++i;
            continue;
        }
        // Controls, space and DEL inside a two-byte or kana run are read as single characters
        // without leaving the mode. The encoder would have returned to ASCII first, so the text is
        // no longer canonical. Roman bytes are taken as ASCII, 0x5C as a backslash.
        if (mode == Mode::Ascii || mode == Mode::Roman || b < 0x21 || b == 0x7F) {
            // Shift out and shift in read as themselves but are never written.
            if ((mode != Mode::Ascii && mode != Mode::Roman) || b == 0x0E || b == 0x0F) {
                out.canonical = false;
            }
            if (RareAscii(b)) ++out.rare;
            out.text.push_back(static_cast<char>(b));
            shifted = false;
            ++i;
            continue;
        }
        if (mode == Mode::Kana) {
            // 0x21 to 0x5F are the 63 half-width katakana: 0x5F gives U+FF61 + 0x3E = U+FF9F, the
            // last one.
            if (b > 0x5F) {
                i += bad(1);
                continue;
            }
            Put(out.text, kHalfKanaFirst + (b - 0x21));
            ++out.rare;
            shifted = false;
            ++i;
            continue;
        }
        // Consumes the first byte alone, so that a line break or ESC in second place still takes
        // effect.
        if (i + 1 >= n || p[i + 1] < 0x21 || p[i + 1] > 0x7E) {
            i += bad(1);
            continue;
        }
        // The same index as in EUC-JP with the high bits cleared: 0x24 0x22 gives 3 * 94 + 1 =
        // 283.
        const int index = (b - 0x21) * 94 + (p[i + 1] - 0x21);
        const char32_t cp = mode == Mode::J0208 ? Char0208(rev, index) : Char0212(rev, index);
        if (!cp) {
            i += bad(2);
            continue;
        }
        Put(out.text, cp);
        // The JIS X 0212 test comes first because b - 0x20 would otherwise be taken for a JIS X
        // 0208 row.
        if (mode == Mode::J0212 || RareJisCode(b - 0x20, cp)) ++out.rare;
        shifted = false;
        i += 2;
    }
    // The encoder closes an open shift at the end of its output, so bytes ending in another mode
    // are not its own.
    if (mode != Mode::Ascii) out.canonical = false;
    return out;
}

// Must accept exactly what EncodeEucJp can write. The range test before the lookup keeps the index
// inside the table.
bool EucJpHas(char32_t cp) {
    if (cp < 0x80) return true;
    if (cp >= kHalfKanaFirst && cp <= kHalfKanaLast) return true;
    return cp < 0x10000 && Reverse()[cp] != 0;
}

bool Iso2022JpHas(char32_t cp) {
    // These three controls would be read back as shifts or as non-canonical bytes, so
    // EncodeIso2022Jp refuses them too.
    if (cp < 0x80) return cp != 0x1B && cp != 0x0E && cp != 0x0F;
    if (cp >= 0x10000) return false;
    const std::uint16_t code = Reverse()[cp];
    return code != 0 && (code & k0212) == 0;
}

Result<std::string> EncodeEucJp(std::string_view text) {
    const std::vector<std::uint16_t>& rev = Reverse();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const text::Decoded d = text::DecodeUtf8(text, i);
        i += d.len;
        // A U+FFFD that really stands in the text is three bytes long, so length 1 marks a byte
        // that did not decode. The real one goes on to the table lookup.
        if (d.cp == text::kReplacement && d.len == 1) return NoForm("EUC-JP");
        if (d.cp >= kHalfKanaFirst && d.cp <= kHalfKanaLast) {
            out.push_back(static_cast<char>(0x8E));
            out.push_back(static_cast<char>(0xA1 + (d.cp - kHalfKanaFirst)));
            continue;
        }
        const std::uint16_t code = d.cp < 0x10000 ? rev[d.cp] : 0;
        if (code == 0) return NoForm("EUC-JP");
        if (code & k0212) {
            const int index = code & ~k0212;
            out.push_back(static_cast<char>(0x8F));
            out.push_back(static_cast<char>(0xA1 + index / 94));
            out.push_back(static_cast<char>(0xA1 + index % 94));
        } else {
            // Undoes the + 1 of the reverse table: code 284 is index 283, and 283 / 94 = 3 with
            // remainder 1 gives 0xA4 0xA2.
            const int index = code - 1;
            out.push_back(static_cast<char>(0xA1 + index / 94));
            out.push_back(static_cast<char>(0xA1 + index % 94));
        }
    }
    return out;
}

Result<std::string> EncodeIso2022Jp(std::string_view text) {
    const std::vector<std::uint16_t>& rev = Reverse();
    std::string out;
    out.reserve(text.size());
    // True while the output is in two-byte mode. One shift then serves a whole run: U+3042 alone
    // becomes ESC $ B, 0x24 0x22, ESC ( B.
    bool shifted = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b == 0x1B || b == 0x0E || b == 0x0F) return NoForm("JIS");
            // Line breaks pass through here as well, so each line starts and ends in ASCII and can
            // be decoded without the lines before it.
            if (shifted) out += "\x1B(B";
            shifted = false;
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const text::Decoded d = text::DecodeUtf8(text, i);
        i += d.len;
        if (d.cp == text::kReplacement && d.len == 1) return NoForm("JIS");
        const std::uint16_t code = d.cp < 0x10000 ? rev[d.cp] : 0;
        if (code == 0 || (code & k0212)) return NoForm("JIS");
        if (!shifted) out += "\x1B$B";
        shifted = true;
        const int index = code - 1;
        out.push_back(static_cast<char>(0x21 + index / 94));
        out.push_back(static_cast<char>(0x21 + index % 94));
    }
    if (shifted) out += "\x1B(B";
    return out;
}

std::optional<std::size_t> ShiftJisRare(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t rare = 0;
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            rare += RareAscii(b);
            ++i;
            continue;
        }
        if (b >= 0xA1 && b <= 0xDF) {  // half-width katakana
            ++rare;
            ++i;
            continue;
        }
        // 0x80, 0xA0 and 0xFD to 0xFF fall through to here and are rejected as no lead byte.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (!lead || i + 1 >= n) return std::nullopt;
        const unsigned char t = p[i + 1];
        if (t < 0x40 || t == 0x7F || t > 0xFC) return std::nullopt;
        // These pairs are not looked up in the table; a valid second byte is enough for them to
        // count.
        if (b >= 0xF0) {
            // User-defined characters and IBM extensions.
            ++rare;
        } else {
            // Each lead byte covers two rows, and 0xC1 closes the gap left by the katakana bytes:
            // 0x9F starts row 61 and 0xE0 row 63. Example: 0x82 0xA0 starts at row 3, moves to row
            // 4 as 0xA0 >= 0x9F, and has cell 2, index 283.
            int row = (b <= 0x9F ? b - 0x81 : b - 0xC1) * 2 + 1;
            int cell;
            if (t >= 0x9F) {
                ++row;
                cell = t - 0x9E;
            } else {
                // The second byte skips 0x7F, so the offset changes there: 0x7E is cell 63 and
                // 0x80 is cell 64.
                cell = t - (t >= 0x80 ? 0x40 : 0x3F);
            }
            // Read straight from the table, not through Char0208, so a duplicate code passes as a
            // character here.
            const std::uint16_t u = kJis0208[(row - 1) * 94 + (cell - 1)];
            if (u == 0) return std::nullopt;
            rare += RareJisCode(row, u);
        }
        i += 2;
    }
    return rare;
}

bool LooksIso2022Jp(std::string_view bytes) {
    bool shift = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80) return false;
        // After a shift is found the loop goes on, because a later byte of 0x80 or above still has
        // to turn the answer to false.
        if (b != 0x1B || shift) continue;
        const std::string_view rest = bytes.substr(i + 1, 3);
        shift = rest.starts_with("$B") || rest.starts_with("$@") || rest.starts_with("(J") ||
                rest.starts_with("(I") || rest.starts_with("$(D");
    }
    return shift;
}

}  // namespace tamsor::document
