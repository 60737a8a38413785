// The Vim text snapshot: building it in one pass and answering position questions on it.
#include "vim/text.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::vim {

namespace {

// Builds a snapshot in one pass and answers position, motion and selection questions on it from
// three tables that must agree: the characters in chars_, the row starts in lines_ and the
// positions of code points above U+FFFF in astral_. Both builders append characters while
// recording row starts and wide code points, then open the gap; Patch later edits all three
// together. Queries clamp their input, find rows and UTF-16 offsets by binary search, and walk
// characters only for columns, words and combining marks. Motions, selections and blocks are put
// together from those smaller queries.
constexpr char32_t kLF = U'\n';

// The code points of the text if it is valid UTF-8: the bytes that do not continue a sequence.
std::size_t LeadBytes(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// plainRun tests the same set eight units at a time, so a change here must be made in its vector
// part too; Append16 handles each unit reported here separately.
bool special16(char16_t u) {
    return u == u'\r' || u == u'\n' || (u >= 0xD800 && u <= 0xDFFF);
}

/// The first position at or after i holding a CR, an LF or a surrogate, or the end.
std::size_t plainRun(std::u16string_view units, std::size_t i) {
    const std::size_t size = units.size();
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i cr = _mm_set1_epi16(0x0D);
    const __m128i lf = _mm_set1_epi16(0x0A);
    // The values 0xD800 to 0xDFFF share their top five bits, so one AND with 0xF800 and one
    // comparison cover the whole surrogate range.
    const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    // Runs only while eight whole units remain, so the load stays inside the view; the scalar loop
    // below takes the tail.
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)),
                         _mm_cmpeq_epi16(_mm_and_si128(v, mask), surrogate));
        if (const int bits = _mm_movemask_epi8(hit); bits != 0) {
            // The mask has one bit per byte, two per unit, hence the halving: a hit at unit 3 sets
            // bits 6 and 7, and 6 / 2 gives 3. The count of trailing zeros is undefined for 0,
            // which the test above excludes.
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits))) / 2;
        }
    }
#endif
    while (i < size && !special16(units[i])) ++i;
    return i;
}

}  // namespace

// Word motions compare these classes for equality to find where a run ends. Marks share the class
// of letters, so an accented letter does not split a word.
int wordClass(char32_t c) {
    if (text::IsSpace(c)) return 0;
    if (c == U'_' || text::IsLetter(c) || text::IsDigit(c) || combining(c)) return 1;
    return 2;
}

bool combining(char32_t c) {
    if (c < 0x300) return false;  // the first mark of either category is U+0300
    const text::Category cat = text::GetCategory(c);
    return cat == text::Category::Mn || cat == text::Category::Me;
}

std::int64_t charWidth(char32_t c, std::int64_t column) {
    // Tab stops are eight cells apart, so the width depends on where the tab starts: 5 cells from
    // column 3, 8 cells from column 8. Callers must therefore pass the running column of the row.
    if (c == U'\t') return 8 - column % 8;
    if (c < 0x300) return 1;
    // Tested before the scripts and ranges below, so that a mark adds no cells whatever block it
    // belongs to.
    if (combining(c)) return 0;
    switch (text::GetScript(c)) {
        case text::Script::Han:
        case text::Script::Hangul:
        case text::Script::Hiragana:
        case text::Script::Katakana:
            return 2;
        case text::Script::Other:
            break;
    }
    if ((c >= 0xFF01 && c <= 0xFF60) || (c >= 0x1F300 && c <= 0x1FAFF) || c == 0x3000) return 2;
    return 1;
}

// The match is exact, including case. An empty result is what makes the by-name Motion report an
// unknown name.
std::optional<MotionName> ParseMotion(std::string_view name) {
    struct Named {
        std::string_view name;
        MotionName motion;
    };
    static constexpr Named kNames[] = {
        {"left", MotionName::Left},
        {"right", MotionName::Right},
        {"up", MotionName::Up},
        {"down", MotionName::Down},
        {"half-up", MotionName::HalfUp},
        {"half-down", MotionName::HalfDown},
        {"word-next", MotionName::WordNext},
        {"word-prev", MotionName::WordPrev},
        {"word-end", MotionName::WordEnd},
        {"line-start", MotionName::LineStart},
        {"line-first", MotionName::LineFirst},
        {"line-end", MotionName::LineEnd},
        {"first-line", MotionName::FirstLine},
        {"last-line", MotionName::LastLine},
    };
    for (const Named& n : kNames) {
        if (n.name == name) return n.motion;
    }
    return std::nullopt;
}

SelectionKind ParseSelectionKind(std::string_view kind) {
    if (kind == "visual-line") return SelectionKind::Line;
    if (kind == "visual-block") return SelectionKind::Block;
    return SelectionKind::Character;
}

std::string_view SelectionKindName(SelectionKind kind) {
    switch (kind) {
        case SelectionKind::Line:
            return "visual-line";
        case SelectionKind::Block:
            return "visual-block";
        case SelectionKind::Character:
            break;
    }
    // ParseSelectionKind has no case for this name and reads it back through its fallback, so the
    // three names still round-trip.
    return "visual";
}

// The braces make one element of value 0, not an empty table. Even an empty text thus has row 0,
// which clampRow, RowStart and RowEnd rely on.
Text::Text() : lines_{0} {}

Text NewText16(std::u16string_view units) {
    Text t;
    // The unit count is an upper bound for the characters, since pairs and CR LF only shrink it.
    // Going through the piecewise calls keeps both ways of building identical.
    t.Clear(units.size());
    t.Append16(units);
    t.Finish();
    return t;
}

void Text::Clear(std::size_t expected) {
    chars_.clear();
    chars_.reserve(expected);
    // Puts back the start of row 0, which the building loop does not add itself.
    lines_.assign(1, 0);
    astral_.clear();
    // Drops what an unfinished earlier build may have left, which would otherwise swallow or alter
    // the first unit of the new text.
    pendingCR_ = false;
    pendingHigh_ = 0;
}

void Text::Append16(std::u16string_view units) {
    // An empty piece must leave the pending state as it is; further down, a waiting high surrogate
    // would be given up as U+FFFD.
    if (units.empty()) return;
    const std::size_t size = units.size();
    std::size_t i = 0;
    if (pendingHigh_ != 0) {
        const char16_t high = pendingHigh_;
        pendingHigh_ = 0;
        if (size > 0 && units[0] >= 0xDC00 && units[0] <= 0xDFFF) {
            astral_.push_back(static_cast<CpPos>(chars_.size()));
            // Each half carries ten bits above the base 0x10000: D83D and DE00 give 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            chars_.push_back(0x10000 + ((char32_t(high) - 0xD800) << 10) + (units[0] - 0xDC00));
            i = 1;
        } else {
            // The unit that failed to complete the pair is not consumed; i stays 0 and the code
            // below handles it as usual.
            chars_.push_back(text::kReplacement);
        }
    }
    // The line break was stored when the CR was seen, so an LF opening this piece is only skipped.
    // Storing it would add an empty row.
    if (pendingCR_ && i < size) {
        pendingCR_ = false;
        if (units[i] == u'\n') ++i;
    }
    while (i < size) {
        // A run of units taken as they are: no line break, no surrogate.
        const std::size_t j = plainRun(units, i);
        // append stores units unchecked, and a stored surrogate would read back as a marker.
        // plainRun guarantees that the run holds none.
        if (j > i) chars_.append(units.data() + i, j - i);
        i = j;
        if (i == size) break;
        const char16_t u = units[i];
        if (u == u'\r' || u == u'\n') {
            ++i;
            if (u == u'\r') {
                if (i == size) {
                    pendingCR_ = true;
                } else if (units[i] == u'\n') {
                    ++i;
                }
            }
            // The LF is pushed on the next line, so its position is the current size and the new
            // row starts one later: for "ab", LF, "cd" the size is 2 and the row starts at 3.
            lines_.push_back(static_cast<CpPos>(chars_.size()) + 1);
            chars_.push_back(kLF);
            continue;
        }
        // Only surrogates get this far, so the comparison singles out a high one. It is held back
        // only as the last unit of the piece; elsewhere its neighbour is at hand for decoding.
        if (u <= 0xDBFF && i + 1 == size) {
            pendingHigh_ = u;  // the next piece may hold its other half
            ++i;
            continue;
        }
        const text::Decoded d = text::DecodeUtf16(units, i);
        if (d.cp > 0xFFFF) astral_.push_back(static_cast<CpPos>(chars_.size()));
        chars_.push_back(d.cp);
        i += d.len;
    }
}

// A high surrogate still waiting has no partner to come and becomes U+FFFD, while a pending CR
// already has its line break. The gap must be opened last, because the building calls append at
// the end of the buffer, which from then on lies behind the gap.
void Text::Finish() {
    if (pendingHigh_ != 0) chars_.push_back(text::kReplacement);
    pendingHigh_ = 0;
    pendingCR_ = false;
    chars_.openGap();
}

std::u32string Text::Chars() const {
    return chars_.copy();
}

std::u32string Text::Chars16::copy() const {
    std::u32string out(size(), U'\0');
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*this)[i];
    return out;
}

// Reached only when the stored unit is a surrogate. The table is searched by character position,
// not buffer index, so moving the gap leaves its entries valid.
char32_t Text::Chars16::escaped(std::size_t i) const {
    const auto it = std::lower_bound(escapes_.begin(), escapes_.end(), i,
                                     [](const Escape& e, std::size_t pos) { return e.pos < pos; });
    return it != escapes_.end() && it->pos == i ? it->cp : text::kReplacement;
}

// Moves the gap to start, lets it swallow the removed characters, and writes the new ones into its
// front. Needs start <= end <= size(), which Patch ensures by clamping.
void Text::Chars16::replace(std::size_t start, std::size_t end, std::u32string_view with) {
    char16_t* b = buf_.data();
    if (start < gapStart_) {
        const std::size_t move = gapStart_ - start;
        // Source and target may overlap with the target higher, so the copy runs from the back.
        // With the gap at [10, 14) and start 7, units 7 to 9 go to 11 to 13 and the gap becomes
        // [7, 11).
        std::copy_backward(b + start, b + gapStart_, b + gapEnd_);
        gapStart_ = start;
        gapEnd_ -= move;
    } else if (start > gapStart_) {
        const std::size_t move = start - gapStart_;
        std::copy(b + gapEnd_, b + gapEnd_ + move, b + gapStart_);
        gapStart_ = start;
        gapEnd_ += move;
    }
    // The removed characters now sit directly behind the gap, so widening it deletes them without
    // copying. From here size() no longer counts them.
    gapEnd_ += end - start;
    if (gapEnd_ - gapStart_ < with.size()) {
        // Grow the gap by more than needed, so that a run of inserts reallocates rarely.
        const std::size_t grow = with.size() + gapFor(size());
        // May reallocate, which leaves b dangling; the code after this point goes through buf_
        // again.
        buf_.insert(buf_.begin() + static_cast<std::ptrdiff_t>(gapEnd_), grow, u'\0');
        gapEnd_ += grow;
    }
    // The escaped characters: those removed go, those behind the edit shift, the inserted
    // ones add theirs.
    const auto byPos = [](const Escape& e, std::size_t pos) { return e.pos < pos; };
    auto first = std::lower_bound(escapes_.begin(), escapes_.end(), start, byPos);
    auto last = std::lower_bound(first, escapes_.end(), end, byPos);
    for (auto it = last; it != escapes_.end(); ++it)
        it->pos = it->pos - (end - start) + with.size();
    std::vector<Escape> added;
    for (std::size_t k = 0; k < with.size(); ++k) {
        const char32_t c = with[k];
        if (NeedsEscape(c)) added.push_back({start + k, c});
        buf_[gapStart_ + k] = NeedsEscape(c) ? kMarker : static_cast<char16_t>(c);
    }
    first = escapes_.erase(first, last);
    // The new entries lie between start and the shifted ones, so inserting them where the old ones
    // were erased keeps the table ascending for the binary searches.
    escapes_.insert(first, added.begin(), added.end());
    gapStart_ += with.size();
}

void Text::Patch(CpPos start, CpPos end, std::u32string_view with) {
    const CpPos s = clamp(start);
    // A range whose end lies before its start becomes an insertion at s.
    const CpPos e = std::max(s, clamp(end));
    const CpPos delta = static_cast<CpPos>(with.size()) - (e - s);

    // Rows: the starts after the removed line breaks go, the later ones shift, the inserted
    // line breaks add theirs.
    auto firstLine = std::upper_bound(lines_.begin(), lines_.end(), s);
    // A row start belongs to the line break one position before it, so the starts to drop are
    // those in (s, e], hence upper_bound at both ends. With starts 0, 3, 6, removing [2, 4) drops
    // 3 and shifts 6 to 4. Row 0 is never dropped, as s is at least 0.
    auto lastLine = std::upper_bound(firstLine, lines_.end(), e);
    for (auto it = lastLine; it != lines_.end(); ++it) *it += delta;
    std::vector<CpPos> newLines;
    std::vector<CpPos> newAstral;
    for (std::size_t i = 0; i < with.size(); ++i) {
        if (with[i] == kLF) newLines.push_back(s + static_cast<CpPos>(i) + 1);
        if (with[i] > 0xFFFF) newAstral.push_back(s + static_cast<CpPos>(i));
    }
    firstLine = lines_.erase(firstLine, lastLine);
    lines_.insert(firstLine, newLines.begin(), newLines.end());

    auto firstPair = std::lower_bound(astral_.begin(), astral_.end(), s);
    // These entries are the positions of the characters themselves, so the removed ones lie in [s,
    // e) and lower_bound is the right search, unlike for the rows.
    auto lastPair = std::lower_bound(firstPair, astral_.end(), e);
    for (auto it = lastPair; it != astral_.end(); ++it) *it += delta;
    firstPair = astral_.erase(firstPair, lastPair);
    astral_.insert(firstPair, newAstral.begin(), newAstral.end());

    chars_.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e), with);
}

bool operator==(const Text& a, const Text& b) {
    if (a.Size() != b.Size() || a.lines_ != b.lines_ || a.astral_ != b.astral_) return false;
    // Compared character by character, because equal texts can have their gaps in different places
    // and so differ in their raw buffers.
    for (CpPos i = 0; i < a.Size(); ++i) {
        if (a.Char(i) != b.Char(i)) return false;
    }
    return true;
}

Text NewText(std::string_view utf8) {
    Text t;
    const std::size_t size = utf8.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    // Sized for the code points of valid UTF-8, so that the pass writes into one buffer of the
    // text's own size; an invalid byte adds a character, for which the buffer grows.
    t.chars_.reserve(LeadBytes(utf8));
    std::size_t i = 0;
    while (i < size) {
        char32_t c = bytes[i];
        // The bytes of a multi-byte sequence are all 0x80 or above, so line breaks need looking
        // for only in this branch.
        if (c < 0x80) {
            ++i;
            if (c == U'\r') {
                c = kLF;
                if (i < size && bytes[i] == '\n') ++i;
            }
            if (c == kLF) t.lines_.push_back(static_cast<CpPos>(t.chars_.size()) + 1);
        } else {
            const text::Decoded d = text::DecodeUtf8(utf8, i);
            c = d.cp;
            i += d.len;
            if (c > 0xFFFF) t.astral_.push_back(static_cast<CpPos>(t.chars_.size()));
        }
        t.chars_.push_back(c);
    }
    t.chars_.openGap();
    return t;
}

CpPos Text::clamp(CpPos pos) const {
    return std::clamp<CpPos>(pos, 0, Size());
}

std::int64_t Text::clampRow(std::int64_t row) const {
    return std::clamp<std::int64_t>(row, 0, LineCount() - 1);
}

Pos16 Text::ToUtf16(CpPos pos) const {
    const CpPos p = clamp(pos);
    // Each code point above U+FFFF before p adds one extra unit. With one such character at
    // position 1, position 1 stays 1 and position 2 becomes 3.
    const auto before = std::lower_bound(astral_.begin(), astral_.end(), p) - astral_.begin();
    return static_cast<Pos16>(p + before);
}

CpPos Text::Index(Pos16 pos16) const {
    if (pos16 <= 0) return 0;
    const CpPos units = Size() + static_cast<CpPos>(astral_.size());
    if (pos16 >= units) return Size();
    // Pair j starts at unit astral_[j] + j. Count the pairs that end at or before pos16; the
    // next pair may be the one pos16 falls inside.
    std::size_t lo = 0;
    std::size_t hi = astral_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // The pair takes two units from its start, so it is complete at start + 2. The sum rises
        // with mid, which makes the binary search valid.
        if (astral_[mid] + static_cast<CpPos>(mid) + 2 <= pos16) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    const auto done = static_cast<CpPos>(lo);
    // For "a", a pair, "b", unit 2 is the second half of the pair and maps back to position 1,
    // while unit 3 has one finished pair before it and gives 3 - 1 = 2.
    if (lo < astral_.size() && astral_[lo] + done + 1 == pos16) return astral_[lo];
    return pos16 - done;
}

std::int64_t Text::Row(CpPos pos) const {
    // Finds the first row start past the position; the row before it holds the position. A line
    // break thus belongs to the row it closes: with starts 0 and 3, position 2 is in row 0.
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), clamp(pos));
    return std::max<std::int64_t>(static_cast<std::int64_t>(it - lines_.begin()) - 1, 0);
}

CpPos Text::RowStart(std::int64_t row) const {
    return lines_[static_cast<std::size_t>(clampRow(row))];
}

CpPos Text::RowEnd(std::int64_t row) const {
    const std::int64_t r = clampRow(row);
    if (r == LineCount() - 1) return Size();
    return lines_[static_cast<std::size_t>(r + 1)] - 1;
}

CpPos Text::Next(CpPos pos) const {
    const CpPos n = Size();
    // Clamping before the addition keeps an extreme position from overflowing, lets the end stay
    // at the end, and yields 0 for an empty text.
    CpPos p = std::clamp<CpPos>(pos, -1, n - 1) + 1;
    if (p > n) p = n;
    while (p < n && combining(chars_[static_cast<std::size_t>(p)])) ++p;
    return p;
}

CpPos Text::Prev(CpPos pos) const {
    const CpPos n = Size();
    CpPos p = std::clamp<CpPos>(pos, 1, n + 1) - 1;
    if (p > n) p = n;
    // Stops at a mark that directly follows a line break, since it has no base character in its
    // row. The test p < n guards the read when p is the end of the text.
    while (p > 0 && p < n && combining(chars_[static_cast<std::size_t>(p)]) &&
           chars_[static_cast<std::size_t>(p - 1)] != kLF) {
        --p;
    }
    return p;
}

CpPos Text::Normal(CpPos pos) const {
    const CpPos p = clamp(pos);
    const std::int64_t r = Row(p);
    // On a row with characters, the end steps back to the last one: for "ab" and a line break, 2
    // becomes 1. An empty row starts at its own end and is left alone.
    if (p == RowEnd(r) && RowStart(r) != p) return Prev(p);
    return p;
}

CpPos Text::First(CpPos start, CpPos end) const {
    const CpPos s = clamp(start);
    const CpPos e = clamp(end);
    for (CpPos p = s; p < e; ++p) {
        if (wordClass(chars_[static_cast<std::size_t>(p)]) != 0) return p;
    }
    return s;
}

std::int64_t Text::Column(CpPos pos) const {
    const CpPos p = clamp(pos);
    const std::int64_t r = Row(p);
    const CpPos stop = std::min(p, RowEnd(r));
    std::int64_t column = 0;
    for (CpPos i = RowStart(r); i < stop; ++i) {
        // The running column is fed back in because a tab's width depends on it: in "a", tab, "b"
        // the widths are 1 and 7, so "b" is at column 8. The cost grows with the distance from the
        // row start.
        column += charWidth(chars_[static_cast<std::size_t>(i)], column);
    }
    return column;
}

CpPos Text::At(std::int64_t row, std::int64_t column) const {
    const std::int64_t r = clampRow(row);
    const CpPos end = RowEnd(r);
    std::int64_t width = 0;
    for (CpPos p = RowStart(r); p < end; p = Next(p)) {
        width += charWidth(chars_[static_cast<std::size_t>(p)], width);
        // width is now the column just after this character, so the first one to exceed the target
        // covers it. In "a", tab, "b", column 5 gives the tab, whose cells are 1 to 7.
        if (width > column) return p;
    }
    return end;
}

// Makes one step and expects a position already within 0 … n. In "foo, bar", word-next goes from 0
// to 3 to 5, as the comma is a run of its own.
CpPos Text::word(CpPos pos, MotionName name) const {
    const CpPos n = Size();
    auto classAt = [this](CpPos p) { return wordClass(chars_[static_cast<std::size_t>(p)]); };
    CpPos p = pos;
    if (name == MotionName::WordNext) {
        if (p < n) {
            const int c = classAt(p);
            while (p < n && classAt(p) == c) p = Next(p);
        }
        while (p < n && classAt(p) == 0) p = Next(p);
    } else if (name == MotionName::WordPrev) {
        // Also keeps an empty text from reading a character further down.
        if (p == 0) return 0;
        // Steps back before looking, so that from the start of a word the motion reaches the
        // previous one.
        p = Prev(p);
        while (p >= 1 && classAt(p) == 0) p = Prev(p);
        const int c = classAt(p);
        while (p > 0 && classAt(Prev(p)) == c) p = Prev(p);
    } else {  // "word-end"
        // Steps forward first, so that a caret already on a word end goes on to the next: in "foo
        // bar", 2 leads to 6. With no word left the result is the end of the text, past the last
        // character.
        p = Next(p);
        while (p < n && classAt(p) == 0) p = Next(p);
        if (p < n) {
            const int c = classAt(p);
            while (Next(p) < n && classAt(Next(p)) == c) p = Next(p);
        }
    }
    return p;
}

Landing Text::Motion(CpPos pos, std::string_view name, std::int64_t count, bool counted,
                     std::int64_t goal) const {
    const std::optional<MotionName> m = ParseMotion(name);
    if (!m) return {clamp(pos), false};
    return {Motion(pos, *m, count, counted, goal), true};
}

CpPos Text::Motion(CpPos pos, MotionName name, std::int64_t count, bool counted,
                   std::int64_t goal) const {
    const CpPos p = clamp(pos);
    // No motion needs more repetitions or rows than the text has positions; the bound keeps
    // row arithmetic with absurd typed counts from overflowing.
    const std::int64_t k = std::clamp<std::int64_t>(count, 1, Size() + 2);
    const std::int64_t r = Row(p);
    const CpPos start = RowStart(r);
    const CpPos end = RowEnd(r);
    const std::int64_t last = LineCount() - 1;

    switch (name) {
        case MotionName::Left: {
            CpPos q = p;
            for (std::int64_t i = 0; i < k && q > start; ++i) q = Prev(q);
            return q;
        }
        case MotionName::Right: {
            CpPos q = p;
            // May stop on the row end itself, one past the last character; Normal is not applied
            // here.
            for (std::int64_t i = 0; i < k && q < end; ++i) q = Next(q);
            return q;
        }
        case MotionName::Up:
        case MotionName::HalfUp:
            // The row may be negative here; At clamps it, so a large count lands in the first row.
            // A row too short for the goal column gives its end. The half-page motions move by
            // count rows as well, so the caller supplies the distance.
            return At(r - k, goal);
        case MotionName::Down:
        case MotionName::HalfDown:
            return At(r + k, goal);
        case MotionName::WordNext:
        case MotionName::WordPrev:
        case MotionName::WordEnd: {
            CpPos q = p;
            for (std::int64_t i = 0; i < k; ++i) {
                const CpPos moved = word(q, name);
                // A step that does not move has reached an edge of the text, and repeating it
                // would change nothing.
                if (moved == q) break;
                q = moved;
            }
            return q;
        }
        case MotionName::LineStart:
            return start;
        case MotionName::LineFirst:
            return First(start, end);
        case MotionName::LineEnd:
            // Count 1 means the current row, so k - 1 rows are added, no further than the last.
            return Normal(RowEnd(std::min(r + k - 1, last)));
        case MotionName::FirstLine:
        case MotionName::LastLine: {
            const std::int64_t fallback = name == MotionName::FirstLine ? 0 : last;
            // A typed count is a row number starting at 1, for both motions: 3 gives row 2, and
            // one past the last row gives the last.
            const std::int64_t t = clampRow(counted ? k - 1 : fallback);
            return First(RowStart(t), RowEnd(t));
        }
    }
    return p;
}

std::vector<Span> Text::Selection(std::string_view kind, CpPos anchor, CpPos head) const {
    return Selection(ParseSelectionKind(kind), anchor, head);
}

std::vector<Span> Text::Selection(SelectionKind kind, CpPos anchor, CpPos head) const {
    const CpPos a = clamp(anchor);
    const CpPos h = clamp(head);
    const CpPos lo = std::min(a, h);
    const CpPos hi = std::max(a, h);
    switch (kind) {
        case SelectionKind::Line:
            // The added 1 takes in the closing line break. The last row has none, so the end is
            // held at the text size.
            return {{RowStart(Row(lo)), std::min(RowEnd(Row(hi)) + 1, Size())}};
        case SelectionKind::Block:
            // a and h go in unsorted, because the column passed belongs to the head.
            return Block(a, h, Column(h));
        case SelectionKind::Character:
            break;
    }
    // Next takes in the character under the later end together with its combining marks.
    return {{lo, Next(hi)}};
}

std::vector<Span> Text::Block(CpPos anchor, CpPos head, std::int64_t headColumn) const {
    const CpPos a = clamp(anchor);
    const CpPos h = clamp(head);
    const std::int64_t anchorColumn = Column(a);
    const std::int64_t left = std::min(anchorColumn, headColumn);
    const std::int64_t right = std::max(anchorColumn, headColumn);
    std::int64_t edge = right + 1;
    for (const CpPos corner : {a, h}) {
        // Only a corner on the right edge can widen the block: a tab at column 3 moves the edge
        // from 4 to 8. A line break is left out because the position after it is in another row,
        // whose columns do not compare.
        if (corner < Size() && chars_[static_cast<std::size_t>(corner)] != kLF &&
            Column(corner) == right) {
            edge = std::max(edge, Column(Next(corner)));
        }
    }
    std::vector<Span> spans;
    const std::int64_t first = Row(std::min(a, h));
    const std::int64_t last = Row(std::max(a, h));
    spans.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::int64_t t = first; t <= last; ++t) {
        const CpPos s = At(t, left);
        // edge is exclusive, so this finds the character over the last covered column, and Next
        // turns it into an exclusive end. A row that ends earlier gives its row end, which is not
        // advanced, so no line break is included; a row ending before left yields an empty span.
        CpPos e = At(t, edge - 1);
        if (e < RowEnd(t)) e = Next(e);
        spans.push_back({s, e});
    }
    return spans;
}

CpPos Text::WordChangeEnd(CpPos pos, std::int64_t count) const {
    CpPos p = clamp(pos);
    const CpPos n = Size();
    if (p >= n) return p;
    // Starts from the run under pos without stepping first, unlike word-end: on the last letter of
    // "foo" in "foo bar" the result stays 2. On white space the run is the white space itself.
    const int c = wordClass(chars_[static_cast<std::size_t>(p)]);
    while (Next(p) < n && wordClass(chars_[static_cast<std::size_t>(Next(p))]) == c) p = Next(p);
    // The run above counts as the first word, so count - 1 word ends remain: in "foo bar", count 2
    // from 0 goes to 2 and then to 6. Word motions do not use the last two arguments.
    if (count > 1) return Motion(p, MotionName::WordEnd, count - 1, true, 0);
    return p;
}

}  // namespace tamsor::vim
