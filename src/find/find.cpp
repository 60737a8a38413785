// Search and replace of the find bar.
#include "find/find.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::find {
namespace {

bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

// The simple lower case of one code point; ASCII without the table, since most text is.
char32_t lower(char32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
    return text::ToLower(cp);
}

std::vector<char32_t> lowered(std::u16string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf16(s, i);
        out.push_back(lower(d.cp));
        i += d.len;
    }
    return out;
}

// Where the needle (lower-cased code points) matches at p, the end of the match; else -1.
Pos16 matchAt(std::u16string_view h, std::size_t p, const std::vector<char32_t>& needle) {
    std::size_t i = p;
    for (char32_t want : needle) {
        if (i >= h.size()) return -1;
        if (h[i] < 0x80) {
            // The common case without decoding; a non-ASCII unit may still lower to ASCII
            // (KELVIN SIGN to k), so only ASCII units take this way.
            if (lower(h[i]) != want) return -1;
            ++i;
            continue;
        }
        const text::Decoded d = text::DecodeUtf16(h, i);
        if (lower(d.cp) != want) return -1;
        i += d.len;
    }
    return static_cast<Pos16>(i);
}

char32_t folded(char32_t cp) {
    return text::ToLower(text::ToUpper(cp));
}

bool equalFolded(std::u16string_view a, std::u16string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const text::Decoded x = text::DecodeUtf16(a, i);
        const text::Decoded y = text::DecodeUtf16(b, j);
        if (folded(x.cp) != folded(y.cp)) return false;
        i += x.len;
        j += y.len;
    }
    return i == a.size() && j == b.size();
}

}  // namespace

std::u16string Needle(std::u16string_view searchText) {
    std::u16string out;
    out.reserve(searchText.size());
    for (std::size_t i = 0; i < searchText.size(); ++i) {
        const char16_t u = searchText[i];
        if (u == u'\r' && i + 1 < searchText.size() && searchText[i + 1] == u'\n') continue;
        out.push_back(u == u'\n' ? u'\r' : u);
    }
    return out;
}

std::optional<Match> Search(std::u16string_view h, std::u16string_view needleText, Pos16 from,
                            bool backward) {
    if (needleText.empty()) return std::nullopt;
    const std::vector<char32_t> needle = lowered(needleText);
    const auto size = static_cast<Pos16>(h.size());
    from = from < 0 ? 0 : (from > size ? size : from);
    if (!backward) {
        std::size_t p = static_cast<std::size_t>(from);
        if (p > 0 && p < h.size() && isLow(h[p]) && isHigh(h[p - 1])) --p;
        for (; p < h.size(); ++p) {
            if (isLow(h[p]) && p > 0 && isHigh(h[p - 1])) continue;
            if (const Pos16 end = matchAt(h, p, needle); end >= 0) {
                return Match{static_cast<Pos16>(p), end};
            }
        }
        return std::nullopt;
    }
    for (std::size_t p = static_cast<std::size_t>(from); p-- > 0;) {
        if (isLow(h[p]) && p > 0 && isHigh(h[p - 1])) continue;
        if (const Pos16 end = matchAt(h, p, needle); end >= 0 && end <= from) {
            return Match{static_cast<Pos16>(p), end};
        }
    }
    return std::nullopt;
}

FindResult FindNext(port::TextPort& port, std::u16string_view searchText, bool backward) {
    const std::u16string needle = Needle(searchText);
    if (needle.empty()) return FindResult::EmptyNeedle;
    const std::u16string text = port.Text();
    const port::Selection sel = port.GetSelection();
    std::optional<Match> m = Search(text, needle, backward ? sel.start() : sel.end(), backward);
    if (!m) m = Search(text, needle, backward ? static_cast<Pos16>(text.size()) : 0, backward);
    if (!m) return FindResult::NotFound;
    port.Select(m->start, m->end);
    return FindResult::Found;
}

std::string NotFoundMessage(std::string_view searchText) {
    return "見つかりませんでした: " + std::string(searchText);
}

FindResult ReplaceSelection(port::TextPort& port, std::u16string_view searchText,
                            std::u16string_view replacement) {
    const std::u16string needle = Needle(searchText);
    if (needle.empty()) return FindResult::EmptyNeedle;
    const port::Selection sel = port.GetSelection();
    if (!sel.empty() && equalFolded(port.Range(sel.start(), sel.end()), needle)) {
        port.Replace(sel.start(), sel.end(), Needle(replacement));
    }
    return FindNext(port, searchText, false);
}

namespace {

// A position as a line (lines end at CR) and a column in units.
struct LineColumn {
    std::size_t line = 0;
    std::size_t column = 0;
};

LineColumn lineColumnOf(std::u16string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    const std::u16string_view before = text.substr(0, pos);
    const std::size_t lastBreak = before.rfind(u'\r');
    const std::size_t start = lastBreak == std::u16string_view::npos ? 0 : lastBreak + 1;
    return {static_cast<std::size_t>(std::count(before.begin(), before.end(), u'\r')), pos - start};
}

// The position of a line and column in the text made of `pieces` one after the other: the
// last line when there are fewer, the end of the line when it is shorter, never between the
// two halves of a surrogate pair.
Pos16 positionOf(std::initializer_list<std::u16string_view> pieces, LineColumn at) {
    // The text's start of line `at.line`, and the end of that line.
    std::size_t base = 0, start = 0, line = 0, end = std::u16string_view::npos;
    for (const std::u16string_view piece : pieces) {
        std::size_t from = 0;
        if (line < at.line) {
            for (std::size_t cr = piece.find(u'\r'); cr != std::u16string_view::npos;
                 cr = piece.find(u'\r', from)) {
                from = cr + 1;
                start = base + from;
                if (++line == at.line) break;
            }
            if (line < at.line) {
                base += piece.size();
                continue;
            }
        }
        const std::size_t begin = start > base ? start - base : 0;
        if (begin <= piece.size()) {
            if (const std::size_t cr = piece.find(u'\r', begin); cr != std::u16string_view::npos) {
                end = base + cr;
                break;
            }
        }
        base += piece.size();
    }
    std::size_t total = 0;
    for (const std::u16string_view piece : pieces) total += piece.size();
    if (end == std::u16string_view::npos) end = total;
    std::size_t pos = std::min(start + at.column, end);
    // The unit at pos and the one before it, wherever the pieces meet.
    const auto unit = [&](std::size_t i) {
        for (const std::u16string_view piece : pieces) {
            if (i < piece.size()) return piece[i];
            i -= piece.size();
        }
        return char16_t{0};
    };
    if (pos > start && pos < total && isLow(unit(pos)) && isHigh(unit(pos - 1))) --pos;
    return static_cast<Pos16>(pos);
}

}  // namespace

int ReplaceAll(port::TextPort& port, std::u16string_view searchText,
               std::u16string_view replacement) {
    const std::u16string needle = Needle(searchText);
    if (needle.empty()) return 0;
    const std::u16string text = port.Text();
    const std::u16string with = Needle(replacement);
    // The occurrences first, so that the result is sized once.
    std::vector<std::size_t> found;
    for (std::size_t at = text.find(needle); at != std::u16string::npos;
         at = text.find(needle, at + needle.size())) {
        found.push_back(at);
    }
    if (found.empty()) return 0;
    const std::size_t first = found.front();
    const std::size_t last = found.back() + needle.size();
    std::u16string out;
    out.reserve(last - first - found.size() * needle.size() + found.size() * with.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) {
            const std::size_t from = found[i - 1] + needle.size();
            out.append(text, from, found[i] - from);
        }
        out += with;
    }
    // The caret and the view stay where they were: the same line and column, the same first
    // visible line.
    const port::Selection sel = port.GetSelection();
    const LineColumn anchor = lineColumnOf(text, static_cast<std::size_t>(sel.anchor));
    const LineColumn caret = lineColumnOf(text, static_cast<std::size_t>(sel.caret));
    const int firstVisible = port.FirstVisibleLine();
    // One replacement of the span from the first occurrence to the end of the last: a single
    // edit, so one undo step even where the control cannot group edits.
    {
        port::UndoGroup group(port);
        port.Replace(static_cast<Pos16>(first), static_cast<Pos16>(last), out);
    }
    const std::u16string_view whole(text);
    const std::u16string_view before = whole.substr(0, first);
    const std::u16string_view after = whole.substr(last);
    port.Select(positionOf({before, out, after}, anchor), positionOf({before, out, after}, caret));
    port.ScrollToLine(firstVisible);
    return static_cast<int>(found.size());
}

std::string ReplacedMessage(int count) {
    return std::to_string(count) + "件を置換しました";
}

}  // namespace tamsor::find
