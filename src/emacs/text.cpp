// Position arithmetic, motions and search over the Emacs mode's UTF-16 text.
#include "emacs/text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::emacs {

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kTab = u'\t';

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool isSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}

/// Simple lower-case mapping with the common ASCII case answered without a table search.
char32_t lower(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
    return text::ToLower(c);
}

/// lower, with the units of the Basic Multilingual Plane answered from a table.
char32_t lowerFast(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
    return c < 0x10000 ? text::BmpLowerTable()[c] : text::ToLower(c);
}

std::int64_t advanceColumn(std::int64_t column, char16_t unit) {
    return unit == kTab ? column - column % 8 + 8 : column + 1;
}

/// Knuth-Morris-Pratt failure table: entry i is the length of the longest proper border of
/// pattern[0 … i].
std::vector<std::size_t> borders(const std::u32string& pattern) {
    std::vector<std::size_t> fail(pattern.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = fail[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        fail[i] = k;
    }
    return fail;
}

/// Feeds one character to a KMP matcher; true when the whole pattern has just matched.
bool feed(const std::u32string& pattern, const std::vector<std::size_t>& fail, std::size_t& state,
          char32_t c) {
    if (state == pattern.size()) state = fail[state - 1];
    while (state > 0 && pattern[state] != c) state = fail[state - 1];
    if (pattern[state] == c) ++state;
    return state == pattern.size();
}

/// The units that are no surrogate and read as `first` once lowered: the only ones a match
/// can start with when nothing is matched yet (surrogates always take the slow path). Most
/// characters have one to three such units, kept apart for the block scan.
struct StartUnits {
    std::bitset<0x10000> set;
    std::array<char16_t, 4> few{};
    std::size_t count = 0;  // members, counted up to five
};

StartUnits startUnits(char32_t first) {
    StartUnits starts;
    const std::vector<char32_t>& lowered = text::BmpLowerTable();
    for (std::size_t u = 0; u < 0x10000; ++u) {
        const auto unit = static_cast<char16_t>(u);
        if (lowered[u] != first || isSurrogate(unit)) continue;
        starts.set.set(u);
        if (starts.count < starts.few.size()) starts.few[starts.count] = unit;
        if (starts.count <= starts.few.size()) ++starts.count;
    }
    return starts;
}

#if defined(__SSE2__) || defined(_M_X64)
constexpr bool kBlocks = true;
/// Lane bits (two per unit, as movemask gives them) of the eight units at `at` that are a
/// surrogate or one of the few start units.
int blockHits(const char16_t* at, const StartUnits& starts) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hit = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                  _mm_set1_epi16(static_cast<short>(0xD800)));
    for (std::size_t i = 0; i < starts.count; ++i) {
        hit = _mm_or_si128(hit,
                           _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(starts.few[i]))));
    }
    return _mm_movemask_epi8(hit);
}
#else
constexpr bool kBlocks = false;
int blockHits(const char16_t*, const StartUnits&) {
    return -1;
}
#endif

#if defined(__SSE2__) || defined(_M_X64)
/// Lane bits of the eight positions from `at` at which a match may start: a surrogate, or a
/// start unit followed by a unit of `seconds` or a surrogate.
int pairHits(const char16_t* at, const StartUnits& starts, const StartUnits& seconds) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    __m128i first = _mm_setzero_si128();
    for (std::size_t i = 0; i < starts.count; ++i) {
        first = _mm_or_si128(first,
                             _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(starts.few[i]))));
    }
    __m128i second = _mm_cmpeq_epi16(_mm_and_si128(w, mask), surrogate);
    for (std::size_t i = 0; i < seconds.count; ++i) {
        second = _mm_or_si128(
            second, _mm_cmpeq_epi16(w, _mm_set1_epi16(static_cast<short>(seconds.few[i]))));
    }
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(v, mask), surrogate),
                                     _mm_and_si128(first, second));
    return _mm_movemask_epi8(hit);
}

/// pairHits, narrowed further by the unit `j` (1 < j <= 8) places on, which must fit
/// `thirds` (the pattern's character j) unless a surrogate lies anywhere in the sixteen units
/// read: without one, the characters 0 … j of a match are the units at 0 … j.
int tripleHits(const char16_t* at, const StartUnits& starts, const StartUnits& seconds,
               const StartUnits& thirds, std::size_t j) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + j));
    const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i surV = _mm_cmpeq_epi16(_mm_and_si128(v, mask), surrogate);
    const __m128i surW = _mm_cmpeq_epi16(_mm_and_si128(w, mask), surrogate);
    const __m128i surX = _mm_cmpeq_epi16(_mm_and_si128(x, mask), surrogate);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(surV, surW), surX)) != 0) {
        return pairHits(at, starts, seconds);
    }
    __m128i first = _mm_setzero_si128();
    for (std::size_t i = 0; i < starts.count; ++i) {
        first = _mm_or_si128(first,
                             _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(starts.few[i]))));
    }
    __m128i second = _mm_setzero_si128();
    for (std::size_t i = 0; i < seconds.count; ++i) {
        second = _mm_or_si128(
            second, _mm_cmpeq_epi16(w, _mm_set1_epi16(static_cast<short>(seconds.few[i]))));
    }
    __m128i third = _mm_setzero_si128();
    for (std::size_t i = 0; i < thirds.count; ++i) {
        third = _mm_or_si128(third,
                             _mm_cmpeq_epi16(x, _mm_set1_epi16(static_cast<short>(thirds.few[i]))));
    }
    return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(first, second), third));
}
#else
int pairHits(const char16_t*, const StartUnits&, const StartUnits&) {
    return -1;
}
int tripleHits(const char16_t*, const StartUnits&, const StartUnits&, const StartUnits&,
               std::size_t) {
    return -1;
}
#endif

/// The first position in [p, end) at which a match of a pattern of two or more characters may
/// start (pairHits), or end: both the first and the second character must fit, which passes
/// over most places where only the first does.
std::size_t skipPairs(std::u16string_view units, std::size_t p, std::size_t end,
                      const StartUnits& starts, const StartUnits& seconds, const StartUnits* thirds,
                      std::size_t j) {
    const bool few = starts.count <= starts.few.size() && seconds.count <= seconds.few.size();
    if (kBlocks && few && thirds != nullptr && thirds->count <= thirds->few.size()) {
        for (; p + j + 8 <= end; p += 8) {
            if (const int bits = tripleHits(units.data() + p, starts, seconds, *thirds, j);
                bits != 0) {
                for (std::size_t k = 0;; ++k) {
                    if ((bits >> (2 * k)) & 1) return p + k;
                }
            }
        }
    }
    if (kBlocks && few) {
        for (; p + 9 <= end; p += 8) {
            if (const int bits = pairHits(units.data() + p, starts, seconds); bits != 0) {
                for (std::size_t k = 0;; ++k) {
                    if ((bits >> (2 * k)) & 1) return p + k;
                }
            }
        }
    }
    for (; p < end; ++p) {
        const char16_t u = units[p];
        if (isSurrogate(u)) return p;
        if (!starts.set[u]) continue;
        if (p + 1 >= end || isSurrogate(units[p + 1]) || seconds.set[units[p + 1]]) return p;
    }
    return p;
}

/// The first position in [p, end) holding a surrogate or a start unit, or end.
std::size_t skipForward(std::u16string_view units, std::size_t p, std::size_t end,
                        const StartUnits& starts) {
    if (kBlocks && starts.count <= starts.few.size()) {
        for (; p + 8 <= end; p += 8) {
            if (const int bits = blockHits(units.data() + p, starts); bits != 0) {
                for (std::size_t k = 0;; ++k) {
                    if ((bits >> (2 * k)) & 1) return p + k;
                }
            }
        }
    }
    while (p < end && !isSurrogate(units[p]) && !starts.set[units[p]]) ++p;
    return p;
}

/// The last position in (0, p] whose previous unit is a surrogate or a start unit, or 0.
std::size_t skipBackward(std::u16string_view units, std::size_t p, const StartUnits& starts) {
    if (kBlocks && starts.count <= starts.few.size()) {
        for (; p >= 8; p -= 8) {
            if (const int bits = blockHits(units.data() + p - 8, starts); bits != 0) {
                for (std::size_t k = 8; k-- > 0;) {
                    if ((bits >> (2 * k)) & 1) return p - 8 + k + 1;
                }
            }
        }
    }
    while (p > 0 && !isSurrogate(units[p - 1]) && !starts.set[units[p - 1]]) --p;
    return p;
}

}  // namespace

bool wordChar(char32_t c) {
    return c == U'_' || text::IsLetter(c) || text::IsNumber(c) || text::IsMark(c);
}

char32_t Text::CharAt(Pos16 pos) const {
    if (pos < 0 || pos >= Length()) return 0;
    const auto i = static_cast<std::size_t>(pos);
    const char16_t u = units_[i];
    if (!isSurrogate(u) || i + 1 >= units_.size()) return u;
    const char16_t v = units_[i + 1];
    if (isHigh(u) && isLow(v)) return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (v - 0xDC00);
    return text::kReplacement;
}

Pos16 Text::Next(Pos16 pos) const {
    const Pos16 len = Length();
    if (pos >= len) return len;
    if (pos < 0) return 0;
    const auto i = static_cast<std::size_t>(pos);
    if (isHigh(units_[i]) && i + 1 < units_.size() && isLow(units_[i + 1])) return pos + 2;
    return pos + 1;
}

Pos16 Text::Prev(Pos16 pos) const {
    const Pos16 len = Length();
    if (pos > len) return len;
    if (pos <= 0) return 0;
    const auto i = static_cast<std::size_t>(pos);
    if (i >= 2 && isHigh(units_[i - 2]) && isLow(units_[i - 1])) return pos - 2;
    return pos - 1;
}

Pos16 Text::Clamp(Pos16 pos) const {
    const Pos16 p = std::clamp<Pos16>(pos, 0, Length());
    const auto i = static_cast<std::size_t>(p);
    if (p > 0 && p < Length() && isHigh(units_[i - 1]) && isLow(units_[i])) return p - 1;
    return p;
}

Pos16 Text::LineStart(Pos16 pos) const {
    Pos16 p = std::clamp<Pos16>(pos, 0, Length());
    while (p > 0 && units_[static_cast<std::size_t>(p - 1)] != kCR) --p;
    return p;
}

Pos16 Text::LineEnd(Pos16 pos) const {
    Pos16 p = std::clamp<Pos16>(pos, 0, Length());
    while (p < Length() && units_[static_cast<std::size_t>(p)] != kCR) ++p;
    return p;
}

std::string Text::Slice(Pos16 start, Pos16 end) const {
    const Pos16 s = std::clamp<Pos16>(start, 0, Length());
    const Pos16 e = std::clamp<Pos16>(end, 0, Length());
    if (s >= e) return {};
    return text::Utf16ToUtf8(std::u16string_view(units_).substr(static_cast<std::size_t>(s),
                                                                static_cast<std::size_t>(e - s)));
}

std::int64_t Text::Column(Pos16 pos) const {
    const Pos16 p = Clamp(pos);
    std::int64_t column = 0;
    for (Pos16 q = LineStart(p); q < p; q = Next(q)) {
        column = advanceColumn(column, units_[static_cast<std::size_t>(q)]);
    }
    return column;
}

Pos16 Text::Vertical(Pos16 pos, std::int64_t lines, std::int64_t goal) const {
    Pos16 p = LineStart(Clamp(pos));
    for (; lines > 0; --lines) {
        const Pos16 end = LineEnd(p);
        if (end == Length()) return Length();
        p = end + 1;
    }
    for (; lines < 0; ++lines) {
        if (p == 0) return 0;
        p = LineStart(p - 1);
    }
    const Pos16 end = LineEnd(p);
    std::int64_t column = 0;
    while (p < end && column < goal) {
        column = advanceColumn(column, units_[static_cast<std::size_t>(p)]);
        p = Next(p);
    }
    return p;
}

Pos16 Text::Word(Pos16 pos, bool forward) const {
    Pos16 p = Clamp(pos);
    const Pos16 len = Length();
    if (forward) {
        while (p < len && !wordChar(CharAt(p))) p = Next(p);
        while (p < len && wordChar(CharAt(p))) p = Next(p);
    } else {
        while (p > 0 && !wordChar(CharAt(Prev(p)))) p = Prev(p);
        while (p > 0 && wordChar(CharAt(Prev(p)))) p = Prev(p);
    }
    return p;
}

Match Text::Search(std::u32string_view needle, Pos16 start, bool backward) const {
    if (needle.empty()) return {start, start, false};
    // Matching compares lower-case forms, so the pattern is lowered once and each character
    // of the text as it is read; KMP keeps the scan linear whatever the needle.
    std::u32string pattern;
    pattern.reserve(needle.size());
    for (const char32_t c : needle) pattern.push_back(lower(c));
    const std::size_t count = pattern.size();
    const Pos16 from = Clamp(start);
    std::size_t state = 0;
    if (!backward) {
        const std::vector<std::size_t> fail = borders(pattern);
        const StartUnits starts = startUnits(pattern[0]);
        const bool pairs = count >= 2;
        const StartUnits seconds = pairs ? startUnits(pattern[1]) : StartUnits{};
        // A third character, as far on as eight units: longer needles pass over more.
        const std::size_t j = std::min<std::size_t>(count - 1, 8);
        const StartUnits thirds = count >= 3 ? startUnits(pattern[j]) : StartUnits{};
        const Pos16 length = Length();
        for (Pos16 p = from; p < length;) {
            if (state == 0) {
                // With nothing matched a unit that cannot start a match leaves the matcher
                // as it is: step over such units without decoding them (a unit followed by
                // one that cannot continue the match is such a unit too).
                const auto at = static_cast<std::size_t>(p);
                const auto end = static_cast<std::size_t>(length);
                p = static_cast<Pos16>(pairs ? skipPairs(units_, at, end, starts, seconds,
                                                         count >= 3 ? &thirds : nullptr, j)
                                             : skipForward(units_, at, end, starts));
                if (p == length) break;
            }
            const char32_t c = lowerFast(CharAt(p));
            p = Next(p);
            if (feed(pattern, fail, state, c)) {
                Pos16 first = p;
                for (std::size_t i = 0; i < count; ++i) first = Prev(first);
                return {first, p, true};
            }
        }
        return {};
    }
    // Backward: the nearest match that ends at or before `from` is the last one that fits
    // before the start, so the reversed pattern is matched walking back from there.
    std::reverse(pattern.begin(), pattern.end());
    const std::vector<std::size_t> fail = borders(pattern);
    const StartUnits starts = startUnits(pattern[0]);
    for (Pos16 p = from; p > 0;) {
        if (state == 0) {
            p = static_cast<Pos16>(skipBackward(units_, static_cast<std::size_t>(p), starts));
            if (p == 0) break;
        }
        p = Prev(p);
        if (feed(pattern, fail, state, lower(CharAt(p)))) {
            Pos16 last = p;
            for (std::size_t i = 0; i < count; ++i) last = Next(last);
            return {p, last, true};
        }
    }
    return {};
}

void Text::Replace(Pos16 start, Pos16 end, std::u16string_view text) {
    start = std::clamp<Pos16>(start, 0, Length());
    end = std::clamp<Pos16>(end, start, Length());
    units_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
}

}  // namespace tamsor::emacs
