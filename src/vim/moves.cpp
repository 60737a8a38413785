// Character search, WORDs, ends of words backward, paragraphs, matching brackets, text objects
// and the number under the caret, all on the snapshot.
#include "vim/moves.h"

#include <algorithm>
#include <string>

namespace tamsor::vim {
namespace {

bool emptyRow(const Snapshot& t, std::int64_t row) {
    return t.RowStart(row) == t.RowEnd(row);
}

/// A row of only blanks (or none): the border of a paragraph for ip and ap.
bool blankRow(const Snapshot& t, std::int64_t row) {
    for (Cp p = t.RowStart(row); p < t.RowEnd(row); p += 1) {
        if (!t.IsBlank(p)) return false;
    }
    return true;
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool isHexDigit(char32_t c) {
    return isDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

// The caller must have checked isHexDigit: whatever is neither a digit nor a to f is computed as a
// capital.
int hexValue(char32_t c) {
    if (isDigit(c)) return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    return static_cast<int>(c - U'A') + 10;
}

// Widens char by char, which is right only for ASCII text such as the digits and sign built below.
std::u32string ascii(const std::string& s) {
    return std::u32string(s.begin(), s.end());
}

std::optional<ObjectSpan> wordObject(const Snapshot& t, Cp pos, bool around, bool big,
                                     std::int64_t count) {
    const std::int64_t row = t.Row(pos);
    const Cp rs = t.RowStart(row);
    const Cp re = t.RowEnd(row);
    if (rs == re) return std::nullopt;
    // A caret at the row's end, past the last character, counts as being on that character. The
    // empty row has none and was turned away above.
    const Cp p = std::min(pos, t.Prev(re));
    auto cls = [&](Cp x) { return moveClass(t.Char(x), big); };
    // The run of one class that begins at x, or x at the row's end.
    auto runEnd = [&](Cp x) {
        if (x >= re) return x;
        const int c = cls(x);
        while (x < re && cls(x) == c) x = t.Next(x);
        return x;
    };
    // The run is widened to the left first, then measured from its beginning, so the result does
    // not depend on where in the word the caret is.
    Cp start = p;
    while (start > rs && cls(t.Prev(start)) == cls(p)) start = t.Prev(start);
    Cp end = runEnd(start);
    if (!around) {
        // Without the surroundings each count takes one run, and blanks are a run too: in "foo
        // bar" a count of 2 from foo covers "foo " with the blank.
        for (std::int64_t i = 1; i < count; ++i) end = runEnd(end);
        return ObjectSpan{{start, end}, false};
    }
    if (cls(p) == 0) {
        // On blanks: the blanks and the word after them.
        end = runEnd(end);
        // Each further count takes two runs, normally the next blanks and the next word.
        for (std::int64_t i = 1; i < count; ++i) end = runEnd(runEnd(end));
        return ObjectSpan{{start, end}, false};
    }
    for (std::int64_t i = 1; i < count; ++i) end = runEnd(runEnd(end));
    if (end < re && cls(end) == 0) {
        end = runEnd(end);
    } else {
        // No blanks after the word: those before it go instead (not the row's indent).
        Cp b = start;
        while (b > rs && cls(t.Prev(b)) == 0) b = t.Prev(b);
        // Reaching the row's start means the blanks are its indent, so start stays at the word: "
        // foo" gives only foo, while "a foo" gives the blank and foo.
        if (b > rs) start = b;
    }
    return ObjectSpan{{start, end}, false};
}

// Treats the text as alternating runs of blank and non-blank rows, and counts runs from the one
// that holds the caret.
std::optional<ObjectSpan> paragraphObject(const Snapshot& t, Cp pos, bool around,
                                          std::int64_t count) {
    const std::int64_t last = t.LastRow();
    std::int64_t first = t.Row(pos);
    auto runFrom = [&](std::int64_t r) {  // the last row of the run that begins at r
        const bool blank = blankRow(t, r);
        while (r < last && blankRow(t, r + 1) == blank) ++r;
        return r;
    };
    const bool blank = blankRow(t, first);
    while (first > 0 && blankRow(t, first - 1) == blank) --first;
    std::int64_t end = runFrom(first);
    // A paragraph with its surroundings is two runs, the rows and the blank rows next to them, so
    // a count of 2 takes four runs.
    const std::int64_t runs = around ? count * 2 : count;
    for (std::int64_t i = 1; i < runs; ++i) {
        if (end >= last) {
            // Running out of rows is forgiven only for the very last run wanted with around; if
            // more are missing, or without around, there is no object.
            if (!around || i + 1 < runs) return std::nullopt;
            // ap on the last paragraph takes the blank rows before it.
            while (first > 0 && blankRow(t, first - 1)) --first;
            break;
        }
        end = runFrom(end + 1);
    }
    // The end is the start of the following row, so the last row's break belongs to the span; at
    // the end of the text there is no such row and the size is used.
    const Cp endPos = end < last ? t.RowStart(end + 1) : t.Size();
    return ObjectSpan{{t.RowStart(first), endPos}, true};
}

// Quotes are paired by their order from the row's start, 0 with 1 and 2 with 3, so the result
// depends on the whole row and not just on the quotes nearest the caret. A pair never spans rows.
std::optional<ObjectSpan> quoteObject(const Snapshot& t, Cp pos, char32_t q, bool around) {
    const std::int64_t row = t.Row(pos);
    const Cp rs = t.RowStart(row);
    const Cp re = t.RowEnd(row);
    std::vector<Cp> quotes;
    for (Cp x = rs; x < re; x += 1) {
        // A backslash hides the character after it, so an escaped quote neither opens nor closes a
        // pair.
        if (t.Char(x) == U'\\') {
            x += 1;
            continue;
        }
        if (t.Char(x) == q) quotes.push_back(x);
    }
    Cp open = -1;
    Cp close = -1;
    const auto at = std::find(quotes.begin(), quotes.end(), pos);
    if (at != quotes.end()) {
        const auto k = at - quotes.begin();
        // An even index is an opening quote and needs a partner after it; an odd one closes the
        // quote just before it, which must exist.
        if (k % 2 == 0) {
            if (k + 1 >= static_cast<std::ptrdiff_t>(quotes.size())) return std::nullopt;
            open = quotes[static_cast<std::size_t>(k)];
            close = quotes[static_cast<std::size_t>(k + 1)];
        } else {
            open = quotes[static_cast<std::size_t>(k - 1)];
            close = quotes[static_cast<std::size_t>(k)];
        }
    } else {
        // The number of quotes left of the caret. Odd means the caret is inside a pair; even means
        // it is outside, and the next pair in the row is taken. With quotes at 2, 6, 10 and 14 and
        // the caret at 8, two lie before it, so the pair is 10 and 14.
        const auto before = static_cast<std::size_t>(
            std::lower_bound(quotes.begin(), quotes.end(), pos) - quotes.begin());
        if (before % 2 == 1) {
            if (before >= quotes.size()) return std::nullopt;
            open = quotes[before - 1];
            close = quotes[before];
        } else {
            if (before + 1 >= quotes.size()) return std::nullopt;
            open = quotes[before];
            close = quotes[before + 1];
        }
    }
    if (!around) return ObjectSpan{{open + 1, close}, false};
    Cp start = open;
    Cp end = close + 1;
    // Blanks after the closing quote are preferred; only without them do those before the opening
    // quote go. Unlike in wordObject, these may reach back to the row's start.
    if (end < re && t.IsBlank(end)) {
        while (end < re && t.IsBlank(end)) end += 1;
    } else {
        while (start > rs && t.IsBlank(start - 1)) start -= 1;
    }
    return ObjectSpan{{start, end}, false};
}

std::optional<ObjectSpan> bracketObject(const Snapshot& t, Cp pos, char32_t open, char32_t close,
                                        bool around, std::int64_t count) {
    if (t.Size() == 0) return std::nullopt;
    // The caret may stand at the end of the text, where there is no character to read.
    Cp p = std::min(pos, t.Size() - 1);
    // The open bracket that encloses the position count levels out; the caret on a bracket
    // belongs to the pair it is part of.
    Cp o = -1;
    std::int64_t levels = count;
    std::int64_t depth = 0;
    Cp x = p;
    // On a closing bracket the search begins one to the left, so that the bracket is not counted
    // as a nested one. Finding its partner uses up the first level.
    if (t.Char(x) == close) {
        depth = 0;
        x -= 1;
        for (; x >= 0; x -= 1) {
            const char32_t ch = t.Char(x);
            if (ch == close) {
                ++depth;
            } else if (ch == open) {
                if (depth == 0) break;
                --depth;
            }
        }
        if (x < 0) return std::nullopt;
        o = x;
        --levels;
        x -= 1;
    } else if (t.Char(x) == open) {
        o = x;
        --levels;
        x -= 1;
    }
    // Each round finds the next enclosing open bracket to the left, with depth skipping pairs that
    // are closed on the way. In "(a(b)c)" with the caret on b and a count of 2, the first round
    // stops at 2 and the second at 0.
    for (; levels > 0; --levels) {
        depth = 0;
        for (; x >= 0; x -= 1) {
            const char32_t ch = t.Char(x);
            if (ch == close) {
                ++depth;
            } else if (ch == open) {
                if (depth == 0) break;
                --depth;
            }
        }
        if (x < 0) return std::nullopt;
        o = x;
        x -= 1;
    }
    // The closing bracket is always searched for from the open one, not from the caret, so nested
    // pairs on both sides of the caret are balanced.
    depth = 0;
    Cp c = o + 1;
    for (; c < t.Size(); c += 1) {
        const char32_t ch = t.Char(c);
        if (ch == open) {
            ++depth;
        } else if (ch == close) {
            if (depth == 0) break;
            --depth;
        }
    }
    if (c >= t.Size()) return std::nullopt;
    if (around) return ObjectSpan{{o, c + 1}, false};
    Cp start = o + 1;
    Cp end = c;
    // The break after the open bracket and the indent before the close one stay.
    if (start < t.Size() && t.Char(start) == U'\n') start += 1;
    const Cp closeRow = t.RowStart(t.Row(c));
    // Applies only if the closing bracket is on a later row than the start of the contents. If
    // nothing but blanks precede it there, the contents end at that row's start, which keeps the
    // break before it inside the span.
    if (closeRow > start) {
        bool indent = true;
        for (Cp y = closeRow; y < c; y += 1) indent = indent && t.IsBlank(y);
        if (indent) end = closeRow;
    }
    if (end < start) end = start;
    return ObjectSpan{{start, end}, false};
}

}  // namespace

int moveClass(char32_t c, bool big) {
    const int k = wordClass(c);
    // For big words every class but 0 becomes 1, so "foo-bar" is a single run; class 0 still
    // separates.
    return big && k != 0 ? 1 : k;
}

std::optional<CpSpan> keywordAt(const Snapshot& t, Cp pos) {
    const Cp rs = t.RowStart(t.Row(pos));
    const Cp re = t.RowEnd(t.Row(pos));
    // The rest of the row is searched for class 1 before class 2 is considered, so a class 1 run
    // further right wins over a class 2 character under the caret. Only the start of the found run
    // may lie before the caret.
    for (const int wanted : {1, 2}) {
        Cp x = pos;
        while (x < re && wordClass(t.Char(x)) != wanted) x += 1;
        if (x >= re) continue;
        Cp start = x;
        while (start > rs && wordClass(t.Char(start - 1)) == wanted) start -= 1;
        Cp end = x;
        while (end < re && wordClass(t.Char(end)) == wanted) end += 1;
        return CpSpan{start, end};
    }
    return std::nullopt;
}

std::optional<Cp> findWord(const Snapshot& t, Cp from, std::u32string_view word, bool backward,
                           std::int64_t count) {
    const std::int64_t n = t.Size().get();
    const auto len = static_cast<std::int64_t>(word.size());
    if (len == 0 || n == 0) return std::nullopt;
    // The first character decides for the whole word: if it is of class 1, a match must not have a
    // class 1 neighbour on either side, so foo is not found in foobar. Otherwise matches inside
    // longer runs count.
    const bool whole = wordClass(word.front()) == 1;
    const auto matches = [&](std::int64_t x) {
        // A match must fit before the end of the text; the search wraps around, but a single match
        // does not.
        if (x + len > n || t.Char(Cp(x)) != word.front()) return false;
        for (std::int64_t i = 1; i < len; ++i) {
            if (t.Char(Cp(x + i)) != word[static_cast<std::size_t>(i)]) return false;
        }
        if (!whole) return true;
        return (x == 0 || wordClass(t.Char(Cp(x - 1))) != 1) &&
               (x + len == n || wordClass(t.Char(Cp(x + len))) != 1);
    };
    // The end of the text is a valid caret position but not an index, so it is pulled back to the
    // last character.
    std::int64_t x = std::clamp<std::int64_t>(from.get(), 0, n - 1);
    for (std::int64_t i = 0; i < count; ++i) {
        bool found = false;
        // Every position once, the starting one last (a single match finds itself).
        for (std::int64_t step = 1; step <= n && !found; ++step) {
            // Adding n keeps the backward index from going negative, as % keeps the sign in C++:
            // from 1, three steps back in a text of 5 gives (-2 + 5) % 5 = 3.
            const std::int64_t y = backward ? ((x - step) % n + n) % n : (x + step) % n;
            if (matches(y)) {
                x = y;
                found = true;
            }
        }
        if (!found) return std::nullopt;
    }
    return Cp(x);
}

std::optional<Cp> findInRow(const Snapshot& t, Cp pos, char kind, char32_t target,
                            std::int64_t count, bool again) {
    const std::int64_t row = t.Row(pos);
    const Cp rs = t.RowStart(row);
    const Cp re = t.RowEnd(row);
    const bool forward = kind == 'f' || kind == 't';
    const bool till = kind == 't' || kind == 'T';
    Cp x = pos;
    // A repeated till search would find the same target again and not move, so it first steps onto
    // that target. In "a,b,c" with the caret at 0 and a comma as target, it starts from 1, finds
    // the comma at 3 and stops at 2.
    if (till && again) x = forward ? t.Next(x) : t.Prev(x);
    for (std::int64_t i = 0; i < count; ++i) {
        // Moves before it compares, so the character under the caret is never the match. The row
        // bounds are checked around each step, and too few targets for the count means no move at
        // all.
        do {
            if (forward) {
                if (x >= re) return std::nullopt;
                x = t.Next(x);
                if (x >= re) return std::nullopt;
            } else {
                if (x <= rs) return std::nullopt;
                x = t.Prev(x);
            }
        } while (t.Char(x) != target);
    }
    if (till) x = forward ? t.Prev(x) : t.Next(x);
    return x;
}

// Works on runs of one class, with class 0 as the gaps between them. In "foo  bar", w from 1 goes
// to 5, b from 5 to 0, e from 2 to 7 and g from 6 to 2. There is no failure result: a move that
// cannot go on stays where it got to.
Cp wordMove(const Snapshot& t, Cp pos, char motion, bool big, std::int64_t count) {
    const Cp n = t.Size();
    auto cls = [&](Cp x) { return moveClass(t.Char(x), big); };
    Cp p = pos;
    for (std::int64_t i = 0; i < count; ++i) {
        const Cp before = p;
        switch (motion) {
            case 'w':
                if (p < n) {
                    const int c = cls(p);
                    while (p < n && cls(p) == c) p = t.Next(p);
                }
                while (p < n && cls(p) == 0) p = t.Next(p);
                break;
            case 'b': {
                if (p == 0) break;
                // Stepping back first makes b leave a word whose start it is already on; otherwise
                // a repeat would not move.
                p = t.Prev(p);
                while (p > 0 && cls(p) == 0) p = t.Prev(p);
                const int c = cls(p);
                while (p > 0 && cls(t.Prev(p)) == c) p = t.Prev(p);
                break;
            }
            case 'e': {
                // The same first step for e, which then looks one character ahead so that it stops
                // on the last character of the run and not after it.
                p = t.Next(p);
                while (p < n && cls(p) == 0) p = t.Next(p);
                if (p < n) {
                    const int c = cls(p);
                    while (t.Next(p) < n && cls(t.Next(p)) == c) p = t.Next(p);
                }
                break;
            }
            default: {  // 'g': ge, gE
                // Goes to the start of the current run first, since the step back from there lands
                // before the word; skipping the blanks then ends on the last character of the
                // previous one.
                if (p < n && cls(p) != 0) {
                    const int c = cls(p);
                    while (p > 0 && cls(t.Prev(p)) == c) p = t.Prev(p);
                }
                if (p == 0) break;
                p = t.Prev(p);
                while (p > 0 && cls(p) == 0) p = t.Prev(p);
                break;
            }
        }
        // No progress means an edge of the text, so a huge count ends here instead of looping on.
        if (p == before) break;
    }
    // Keeps the result inside the text even if a step from the end went past it.
    return std::min(p, n);
}

Cp paragraphMove(const Snapshot& t, Cp pos, bool forward, std::int64_t count) {
    std::int64_t r = t.Row(pos);
    const std::int64_t last = t.LastRow();
    for (std::int64_t i = 0; i < count; ++i) {
        if (forward) {
            // From the last row there is no paragraph border ahead, so the move goes to the end of
            // the text, whatever is left of the count.
            if (r >= last) return t.Size();
            while (r < last && emptyRow(t, r)) ++r;
            while (r < last && !emptyRow(t, r)) ++r;
            // The loops stop at an empty row or at the last one. If the last row has text, no
            // border was found and the end of the text stands in for it. Rows holding only blanks
            // are not borders here, unlike in paragraphObject.
            if (!emptyRow(t, r)) return t.Size();
        } else {
            if (r <= 0) return 0;
            while (r > 0 && emptyRow(t, r)) --r;
            while (r > 0 && !emptyRow(t, r)) --r;
        }
    }
    return t.RowStart(r);
}

std::optional<Cp> matchPair(const Snapshot& t, Cp pos) {
    static constexpr char32_t kPairs[] = U"()[]{}";
    // Only the first bracket has to be in the caret's row, at the caret or after it; its partner
    // is looked for in the whole text.
    const Cp re = t.RowEnd(t.Row(pos));
    Cp x = pos;
    int k = -1;
    for (; x < re; x += 1) {
        for (int i = 0; i < 6; ++i) {
            if (t.Char(x) == kPairs[i]) k = i;
        }
        if (k >= 0) break;
    }
    if (k < 0) return std::nullopt;
    const char32_t self = kPairs[k];
    // Partners sit side by side in kPairs, so flipping the lowest bit swaps them: 2 is [ and 3 is
    // ]. Even indexes are opening brackets, which search forward.
    const char32_t other = kPairs[k ^ 1];
    const bool forward = k % 2 == 0;
    std::int64_t depth = 0;
    // Starts next to the bracket so that it does not count itself. In "(a(b))" from 0, depth rises
    // to 1 at 2, falls to 0 at 4, and the partner is found at 5.
    for (Cp y = forward ? x + 1 : x - 1; y >= 0 && y < t.Size(); y += forward ? 1 : -1) {
        const char32_t ch = t.Char(y);
        if (ch == self) {
            ++depth;
        } else if (ch == other) {
            if (depth == 0) return y;
            --depth;
        }
    }
    return std::nullopt;
}

// Either bracket of a pair, or its letter, names the same object. The count has no effect on
// quotes, and an unknown key gives no object.
std::optional<ObjectSpan> textObject(const Snapshot& t, Cp pos, char32_t key, bool around,
                                     std::int64_t count) {
    switch (key) {
        case U'w':
        case U'W':
            return wordObject(t, pos, around, key == U'W', count);
        case U'p':
            return paragraphObject(t, pos, around, count);
        case U'"':
        case U'\'':
        case U'`':
            return quoteObject(t, pos, key, around);
        case U'(':
        case U')':
        case U'b':
            return bracketObject(t, pos, U'(', U')', around, count);
        case U'[':
        case U']':
            return bracketObject(t, pos, U'[', U']', around, count);
        case U'{':
        case U'}':
        case U'B':
            return bracketObject(t, pos, U'{', U'}', around, count);
        case U'<':
        case U'>':
            return bracketObject(t, pos, U'<', U'>', around, count);
        default:
            return std::nullopt;
    }
}

std::optional<NumberEdit> addToNumber(const Snapshot& t, Cp pos, std::int64_t delta) {
    const std::int64_t row = t.Row(pos);
    const Cp rs = t.RowStart(row);
    const Cp re = t.RowEnd(row);
    // A hexadecimal number the caret is on: back over hex digits to an "0x".
    Cp h = pos;
    while (h > rs && h < re && isHexDigit(t.Char(h)) && isHexDigit(t.Char(h - 1))) h -= 1;
    if (h < re && (t.Char(h) == U'x' || t.Char(h) == U'X')) h -= 1;
    if (h >= rs && h + 2 < re && t.Char(h) == U'0' &&
        (t.Char(h + 1) == U'x' || t.Char(h + 1) == U'X') && isHexDigit(t.Char(h + 2)) && pos >= h) {
        Cp e = h + 2;
        std::uint64_t value = 0;
        bool upper = false;
        while (e < re && isHexDigit(t.Char(e))) {
            value = value * 16 + static_cast<std::uint64_t>(hexValue(t.Char(e)));
            // The last letter read decides the case of all the new digits: 0xaB is written back in
            // capitals. Without letters they come out small.
            if (t.Char(e) >= U'A' && t.Char(e) <= U'F') upper = true;
            if (t.Char(e) >= U'a' && t.Char(e) <= U'f') upper = false;
            e += 1;
        }
        if (pos < e) {
            // Unsigned arithmetic wraps at 64 bits, so 0x0 minus 1 becomes sixteen f digits and no
            // sign is ever written.
            value += static_cast<std::uint64_t>(delta);
            std::string digits;
            do {
                const int d = static_cast<int>(value % 16);
                digits.insert(digits.begin(),
                              static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10));
                value /= 16;
            } while (value != 0);
            // The old number of digits is kept as a minimum: 0x00ff plus 1 becomes 0x0100. The
            // span begins after the prefix, which is left as it was.
            const auto width = static_cast<std::size_t>(e - (h + 2));
            if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
            return NumberEdit{{h + 2, e}, ascii(digits)};
        }
    }
    // A decimal number: the one the caret is on, else the first after it in the row.
    Cp s = pos;
    if (s < re && isDigit(t.Char(s))) {
        while (s > rs && isDigit(t.Char(s - 1))) s -= 1;
    } else {
        while (s < re && !isDigit(t.Char(s))) s += 1;
        // The search goes forward only and stays in the row, so a number that ends before the
        // caret is not found.
        if (s >= re) return std::nullopt;
    }
    Cp e = s;
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = 922337203685477580;  // below INT64_MAX / 10
    while (e < re && isDigit(t.Char(e))) {
        // The bound is tested before multiplying, so value * 10 plus a digit cannot overflow: the
        // largest value let through gives 9223372036854775799, just under the 64-bit maximum.
        value = value < kLimit ? value * 10 + static_cast<std::int64_t>(t.Char(e) - U'0') : value;
        e += 1;
    }
    // A minus directly before the digits is read as the sign, even in "a-5", and joins the span so
    // that it can vanish: -1 plus 1 replaces both characters with 0.
    if (s > rs && t.Char(s - 1) == U'-') {
        s -= 1;
        value = -value;
    }
    value += delta;
    // The text is written anew without padding, so leading zeros are lost, unlike in the
    // hexadecimal case: 007 plus 1 becomes 8.
    return NumberEdit{{s, e}, ascii(std::to_string(value))};
}

}  // namespace tamsor::vim
