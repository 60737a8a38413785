// The Emacs engine's commands on words, lines and whitespace: case, transposing, blanks,
// zap-to-char, quoted-insert, paragraphs, balanced expressions and undo-redo.
#include <algorithm>

#include "emacs/engine.h"
#include "emacs/engine_step.h"
#include "emacs/minibuffer.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::emacs {

namespace {

constexpr char16_t kCR = u'\r';

bool blank(char16_t u) {
    return u == u' ' || u == u'\t';
}

std::int64_t magnitude(std::int64_t n) {
    return n < 0 ? -n : n;
}

/// The unit at a position, 0 outside the text.
char16_t unitAt(const Text& text, Pos16 pos) {
    return pos >= 0 && pos < text.Length() ? text.units()[static_cast<std::size_t>(pos)] : 0;
}

/// A line of nothing but blanks (Emacs's "[ \t]*$" at its start).
bool blankLine(const Text& text, Pos16 lineStart) {
    Pos16 p = lineStart;
    while (blank(unitAt(text, p))) ++p;
    return p >= text.Length() || unitAt(text, p) == kCR;
}

/// The start of the line after the one holding pos, or nothing on the last line.
std::optional<Pos16> nextLine(const Text& text, Pos16 pos) {
    const Pos16 end = text.LineEnd(pos);
    if (end >= text.Length()) return std::nullopt;
    return end + 1;
}

/// The start of the line before the one holding pos, or nothing on the first line.
std::optional<Pos16> previousLine(const Text& text, Pos16 pos) {
    const Pos16 start = text.LineStart(pos);
    if (start == 0) return std::nullopt;
    return text.LineStart(start - 1);
}

// Balanced expressions over the standard syntax of a plain text: brackets open and close,
// '"' quotes a string, '\' escapes the next character, words and symbol characters make
// atoms, everything else is skipped.
enum class Syntax : std::uint8_t { Skip, Atom, Open, Close, String, Escape };

Syntax syntaxOf(char32_t c) {
    switch (c) {
        case U'(':
        case U'[':
        case U'{':
            return Syntax::Open;
        case U')':
        case U']':
        case U'}':
            return Syntax::Close;
        case U'"':
            return Syntax::String;
        case U'\\':
            return Syntax::Escape;
        case U'_':
        case U'-':
        case U'+':
        case U'*':
        case U'/':
        case U'&':
        case U'|':
        case U'<':
        case U'>':
        case U'=':
            return Syntax::Atom;
        default:
            return wordChar(c) ? Syntax::Atom : Syntax::Skip;
    }
}

/// One balanced expression forward from pos; nothing when the brackets or quotes do not
/// balance before the end (Emacs's scan error: the point stays).
std::optional<Pos16> sexpForward(const Text& text, Pos16 pos) {
    const Pos16 len = text.Length();
    Pos16 p = pos;
    while (p < len && syntaxOf(text.CharAt(p)) == Syntax::Skip) p = text.Next(p);
    if (p >= len) return std::nullopt;
    int depth = 0;
    while (p < len) {
        const Syntax s = syntaxOf(text.CharAt(p));
        switch (s) {
            case Syntax::Skip:
                if (depth == 0) return p;
                p = text.Next(p);
                break;
            case Syntax::Atom:
            case Syntax::Escape: {
                // An atom: word and symbol characters, escaped characters.
                while (p < len) {
                    const Syntax a = syntaxOf(text.CharAt(p));
                    if (a == Syntax::Escape) {
                        p = text.Next(text.Next(p));
                    } else if (a == Syntax::Atom) {
                        p = text.Next(p);
                    } else {
                        break;
                    }
                }
                if (depth == 0) return p;
                break;
            }
            case Syntax::Open:
                ++depth;
                p = text.Next(p);
                break;
            case Syntax::Close:
                if (depth == 0) return std::nullopt;  // a closing bracket ends the list
                p = text.Next(p);
                if (--depth == 0) return p;
                break;
            case Syntax::String: {
                p = text.Next(p);
                while (p < len && syntaxOf(text.CharAt(p)) != Syntax::String) {
                    p = syntaxOf(text.CharAt(p)) == Syntax::Escape ? text.Next(text.Next(p))
                                                                   : text.Next(p);
                }
                if (p >= len) return std::nullopt;
                p = text.Next(p);
                if (depth == 0) return p;
                break;
            }
        }
    }
    return std::nullopt;
}

/// Whether the character before pos is escaped by a '\' before it.
bool escaped(const Text& text, Pos16 pos) {
    int n = 0;
    for (Pos16 q = pos; q > 0 && syntaxOf(text.CharAt(text.Prev(q))) == Syntax::Escape;
         q = text.Prev(q)) {
        ++n;
    }
    return n % 2 == 1;
}

/// One balanced expression backward from pos.
std::optional<Pos16> sexpBackward(const Text& text, Pos16 pos) {
    Pos16 p = pos;
    const auto before = [&text](Pos16 q) { return text.CharAt(text.Prev(q)); };
    while (p > 0 && syntaxOf(before(p)) == Syntax::Skip && !escaped(text, text.Prev(p))) {
        p = text.Prev(p);
    }
    if (p <= 0) return std::nullopt;
    int depth = 0;
    while (p > 0) {
        const Pos16 q = text.Prev(p);
        Syntax s = syntaxOf(text.CharAt(q));
        if (escaped(text, q)) s = Syntax::Atom;
        switch (s) {
            case Syntax::Skip:
                if (depth == 0) return p;
                p = q;
                break;
            case Syntax::Atom:
            case Syntax::Escape:
                while (p > 0) {
                    const Pos16 r = text.Prev(p);
                    const Syntax a = syntaxOf(text.CharAt(r));
                    if (a == Syntax::Atom || a == Syntax::Escape || escaped(text, r)) {
                        p = escaped(text, r) ? text.Prev(r) : r;
                    } else {
                        break;
                    }
                }
                if (depth == 0) return p;
                break;
            case Syntax::Close:
                ++depth;
                p = q;
                break;
            case Syntax::Open:
                if (depth == 0) return std::nullopt;
                p = q;
                if (--depth == 0) return p;
                break;
            case Syntax::String: {
                p = q;
                while (p > 0) {
                    const Pos16 r = text.Prev(p);
                    if (syntaxOf(text.CharAt(r)) == Syntax::String && !escaped(text, r)) break;
                    p = r;
                }
                if (p <= 0) return std::nullopt;
                p = text.Prev(p);
                if (depth == 0) return p;
                break;
            }
        }
    }
    return std::nullopt;
}

/// A character of a word or symbol (what dabbrev expands).
bool symbolChar(char32_t c) {
    return syntaxOf(c) == Syntax::Atom;
}

std::u16string lower(std::u16string_view s) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const text::Decoded d = text::DecodeUtf16(s, i);
        text::AppendUtf16(out, text::ToLower(d.cp));
        i += d.len;
    }
    return out;
}

std::u16string upper(std::u16string_view s) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const text::Decoded d = text::DecodeUtf16(s, i);
        text::AppendUtf16(out, text::ToUpper(d.cp));
        i += d.len;
    }
    return out;
}

/// The word or symbol starting at pos when it begins with the abbreviation (any case) and is
/// longer; else nothing.
std::optional<std::u16string> candidateAt(std::u16string_view units, Pos16 pos,
                                          std::u16string_view abbrevLower) {
    const auto charAt = [&units](Pos16 p) {
        return text::DecodeUtf16(units, static_cast<std::size_t>(p));
    };
    if (pos > 0) {
        // The character before must not be part of the word.
        Pos16 q = pos - 1;
        if (q > 0 && units[static_cast<std::size_t>(q)] >= 0xDC00 &&
            units[static_cast<std::size_t>(q)] <= 0xDFFF) {
            --q;
        }
        if (symbolChar(charAt(q).cp)) return std::nullopt;
    }
    Pos16 p = pos;
    std::size_t i = 0;
    while (i < abbrevLower.size()) {
        if (p >= static_cast<Pos16>(units.size())) return std::nullopt;
        const text::Decoded d = charAt(p);
        const text::Decoded a = text::DecodeUtf16(abbrevLower, i);
        if (text::ToLower(d.cp) != a.cp) return std::nullopt;
        p += static_cast<Pos16>(d.len);
        i += a.len;
    }
    Pos16 end = p;
    while (end < static_cast<Pos16>(units.size()) && symbolChar(charAt(end).cp)) {
        end += static_cast<Pos16>(charAt(end).len);
    }
    if (end == p) return std::nullopt;
    return std::u16string(
        units.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos)));
}

/// The case an expansion takes from its abbreviation, as Emacs's dabbrev does.
std::u16string expansionCase(std::u16string_view abbrev, std::u16string_view expansion) {
    bool letter = false;
    std::size_t letters = 0;
    std::size_t i = 0;
    while (i < abbrev.size()) {
        const text::Decoded d = text::DecodeUtf16(abbrev, i);
        if (text::ToLower(d.cp) != d.cp || text::ToUpper(d.cp) != d.cp) {
            letter = true;
            ++letters;
        }
        i += d.len;
    }
    const std::size_t first = expansion.empty() ? 0 : text::DecodeUtf16(expansion, 0).len;
    const std::u16string_view rest = expansion.substr(first);
    const bool restPlain = rest == lower(rest) || rest == upper(rest);
    const bool abbrevPlain = abbrev == lower(abbrev) || (abbrev == upper(abbrev) && letters > 1);
    const bool keep =
        !letter || (!(restPlain && abbrevPlain) && expansion.substr(0, abbrev.size()) == abbrev);
    if (keep) return std::u16string(expansion);
    return PreserveCase(abbrev, lower(expansion));
}

}  // namespace

// dabbrev-expand ----------------------------------------------------------------------------

std::optional<std::u16string> State::nextExpansion(Context& ctx) {
    const std::u16string key = lower(abbrev_);
    const auto fresh = [this](const std::u16string& found) {
        const std::u16string l = lower(found);
        for (const std::u16string& o : offered_) {
            if (o == l) return false;
        }
        offered_.push_back(l);
        return true;
    };
    while (abbrevPhase_ < 3) {
        if (abbrevPhase_ == 0) {
            // Backward from the abbreviation, nearest first.
            const std::u16string_view units = text_->units();
            while (searchBack_ > 0) {
                --searchBack_;
                if (const auto c = candidateAt(units, searchBack_, key)) {
                    if (fresh(*c)) return c;
                }
            }
            abbrevPhase_ = 1;
        } else if (abbrevPhase_ == 1) {
            const std::u16string_view units = text_->units();
            while (searchForward_ < static_cast<Pos16>(units.size())) {
                const Pos16 p = searchForward_++;
                if (const auto c = candidateAt(units, p, key)) {
                    if (fresh(*c)) return c;
                }
            }
            abbrevPhase_ = 2;
            if (ctx.shared.otherTexts) others_ = ctx.shared.otherTexts();
            otherIndex_ = 0;
            otherPos_ = 0;
        } else {
            while (otherIndex_ < others_.size()) {
                const std::u16string_view units = others_[otherIndex_];
                while (otherPos_ < static_cast<Pos16>(units.size())) {
                    const Pos16 p = otherPos_++;
                    if (const auto c = candidateAt(units, p, key)) {
                        if (fresh(*c)) return c;
                    }
                }
                ++otherIndex_;
                otherPos_ = 0;
            }
            abbrevPhase_ = 3;
        }
    }
    return std::nullopt;
}

void State::dabbrev(Context& ctx, Step& s) {
    const bool again = s.prevLast == Command::DabbrevExpand && s.point == expansionEnd_ &&
                       abbrevPhase_ < 3 && !abbrev_.empty();
    if (!again) {
        // The word or symbol before the point is the abbreviation.
        const Text& text = *s.text;
        Pos16 start = s.point;
        while (start > 0 && symbolChar(text.CharAt(text.Prev(start)))) start = text.Prev(start);
        if (start == s.point) return;
        abbrev_ = std::u16string(text.units().substr(static_cast<std::size_t>(start),
                                                     static_cast<std::size_t>(s.point - start)));
        abbrevStart_ = start;
        expansionEnd_ = s.point;
        offered_.assign(1, lower(abbrev_));
        searchBack_ = start;
        searchForward_ = s.point;
        abbrevPhase_ = 0;
        others_.clear();
    }
    marked_ = false;
    const std::optional<std::u16string> found = nextExpansion(ctx);
    // Used up: the abbreviation comes back.
    const std::u16string with = found ? expansionCase(abbrev_, *found) : abbrev_;
    const Pos16 oldEnd = expansionEnd_;
    const Pos16 delta = static_cast<Pos16>(with.size()) - (oldEnd - abbrevStart_);
    edit(ctx, abbrevStart_, oldEnd, with);
    expansionEnd_ = abbrevStart_ + static_cast<Pos16>(with.size());
    // The forward search goes on past the text that changed.
    if (searchForward_ >= oldEnd) searchForward_ += delta;
    point_ = expansionEnd_;
    select(ctx.view, point_, point_);
    if (!found) abbrev_.clear();
}

// Case --------------------------------------------------------------------------------------

Pos16 State::caseRange(Context& ctx, Pos16 from, Pos16 to, Case mode) {
    const Text& text = *text_;
    std::u16string out;
    out.reserve(static_cast<std::size_t>(to - from));
    bool inWord = false;  // a range starts a word, as Emacs's casing does
    for (Pos16 p = from; p < to;) {
        const Pos16 q = text.Next(p);
        const char32_t c = text.CharAt(p);
        const bool word = wordChar(c);
        const bool upper = mode == Case::Up || (mode == Case::Capitalize && word && !inWord);
        inWord = word;
        if (q - p == 2 || !(c >= 0xD800 && c <= 0xDFFF)) {
            text::AppendUtf16(out, upper ? text::ToUpper(c) : text::ToLower(c));
        } else {
            out.push_back(text.units()[static_cast<std::size_t>(p)]);  // a lone surrogate
        }
        p = q;
    }
    // Only what changed is replaced, so an unchanged word costs no edit.
    const std::u16string_view old =
        text.units().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    std::size_t head = 0;
    while (head < old.size() && head < out.size() && old[head] == out[head]) ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < out.size() - head &&
           old[old.size() - 1 - tail] == out[out.size() - 1 - tail]) {
        ++tail;
    }
    const Pos16 newEnd = from + static_cast<Pos16>(out.size());
    if (head == old.size() && head == out.size()) return newEnd;
    edit(ctx, from + static_cast<Pos16>(head), to - static_cast<Pos16>(tail),
         std::u16string_view(out).substr(head, out.size() - head - tail));
    return newEnd;
}

void State::caseWord(Context& ctx, Step& s) {
    const Case mode = s.command == Command::UpcaseWord     ? Case::Up
                      : s.command == Command::DowncaseWord ? Case::Down
                                                           : Case::Capitalize;
    Pos16 far = s.point;
    for (std::int64_t i = magnitude(s.n); i > 0; --i) {
        const Pos16 q = s.text->Word(far, s.n > 0);
        if (q == far) break;
        far = q;
    }
    if (far == s.point) return;
    marked_ = false;
    const Pos16 from = std::min(far, s.point);
    const Pos16 end = caseRange(ctx, from, std::max(far, s.point), mode);
    // Forward the point goes past the words; backward it stays (at the range's end).
    point_ = end;
    select(ctx.view, point_, point_);
}

void State::caseRegion(Context& ctx, Step& s) {
    Pos16 from = s.start;
    Pos16 to = s.end;
    if (from == to) {
        if (!hasMark_) return;  // no mark: no region
        from = std::min(s.point, s.text->Clamp(mark_));
        to = std::max(s.point, s.text->Clamp(mark_));
    }
    marked_ = false;
    const Pos16 end =
        caseRange(ctx, from, to, s.command == Command::UpcaseRegion ? Case::Up : Case::Down);
    point_ = s.point == to ? end : s.point;
    select(ctx.view, point_, point_);
}

// Transposing -------------------------------------------------------------------------------

bool State::swapRanges(Context& ctx, Pos16 a0, Pos16 a1, Pos16 b0, Pos16 b1) {
    if (a0 > a1) std::swap(a0, a1);
    if (b0 > b1) std::swap(b0, b1);
    if (a0 > b0) {
        std::swap(a0, b0);
        std::swap(a1, b1);
    }
    if (a1 > b0) return false;  // "Don't have two things to transpose"
    const std::u16string_view units = text_->units();
    const auto part = [&units](Pos16 from, Pos16 to) {
        return units.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    std::u16string swapped(part(b0, b1));
    swapped += part(a1, b0);
    swapped += part(a0, a1);
    edit(ctx, a0, b1, swapped);
    return true;
}

void State::transposeWords(Context& ctx, Step& s) {
    if (s.n == 0) return;
    const Text& text = *s.text;
    const Pos16 start1 = text.Word(s.point, false);
    const Pos16 end1 = text.Word(start1, true);
    Pos16 start2 = 0;
    Pos16 end2 = 0;
    // The words the first one moves over: n words on, and back as many (transpose-subr).
    if (s.n > 0) {
        end2 = end1;
        for (std::int64_t i = s.n; i > 0; --i) end2 = text.Word(end2, true);
        start2 = end2;
        for (std::int64_t i = s.n; i > 0; --i) start2 = text.Word(start2, false);
    } else {
        start2 = start1;
        for (std::int64_t i = -s.n; i > 0; --i) start2 = text.Word(start2, false);
        end2 = start2;
        for (std::int64_t i = -s.n; i > 0; --i) end2 = text.Word(end2, true);
    }
    const Pos16 len1 = end1 - start1;
    if (!swapRanges(ctx, start1, end1, start2, end2)) {
        // Not two words: the point stays where Emacs's search for them left it.
        Move(ctx.view, s.n > 0 ? start2 : end2);
        return;
    }
    marked_ = false;
    // The point ends after the word it carried.
    point_ = s.n > 0 ? end2 : start2 + len1;
    select(ctx.view, point_, point_);
}

Pos16 State::forwardLines(Context& ctx, Pos16 pos, std::int64_t lines) {
    const Text& text = *text_;
    Pos16 p = text.LineStart(pos);
    if (lines <= 0) {
        for (std::int64_t i = -lines; i > 0 && p > 0; --i) p = text.LineStart(p - 1);
        return p;
    }
    // Forward, line breaks are made where the text ends too early (Emacs's transpose-lines).
    std::int64_t left = lines;
    while (left > 0 && p < text.Length()) {
        p = text.LineEnd(p);
        if (p < text.Length()) ++p;
        --left;
    }
    if (p == 0 || unitAt(text, p - 1) != kCR) ++left;
    if (left > 0) {
        edit(ctx, p, p, std::u16string(static_cast<std::size_t>(left), kCR));
        p += static_cast<Pos16>(left);
    }
    return p;
}

void State::transposeLines(Context& ctx, Step& s) {
    if (s.n == 0) return;
    // The line before the point's (the point's own on the first line) with the lines after it.
    const Pos16 start1 = forwardLines(ctx, s.point, -1);
    const Pos16 end1 = forwardLines(ctx, start1, 1);
    Pos16 start2 = 0;
    Pos16 end2 = 0;
    if (s.n > 0) {
        end2 = forwardLines(ctx, end1, s.n);
        start2 = forwardLines(ctx, end2, -s.n);
    } else {
        start2 = forwardLines(ctx, start1, s.n);
        end2 = forwardLines(ctx, start2, -s.n);
    }
    const Pos16 len1 = end1 - start1;
    marked_ = false;
    if (swapRanges(ctx, start1, end1, start2, end2)) {
        point_ = s.n > 0 ? end2 : start2 + len1;
    } else {
        point_ = s.point;
    }
    select(ctx.view, point_, point_);
}

// Whitespace and lines ----------------------------------------------------------------------

void State::deleteHorizontalSpace(Context& ctx, Step& s) {
    const Text& text = *s.text;
    Pos16 from = s.point;
    Pos16 to = s.point;
    while (from > 0 && blank(unitAt(text, from - 1))) --from;
    // With an argument only the blanks before the point go.
    if (!s.hadArgument) {
        while (blank(unitAt(text, to))) ++to;
    }
    marked_ = false;
    if (from != to) edit(ctx, from, to, u"");
    point_ = from;
    select(ctx.view, from, from);
}

void State::justOneSpace(Context& ctx, Step& s) {
    const Text& text = *s.text;
    // A negative count also takes the line breaks around the point.
    const auto space = [&s](char16_t u) { return blank(u) || (s.n < 0 && u == kCR); };
    Pos16 from = s.point;
    Pos16 to = s.point;
    while (from > 0 && space(unitAt(text, from - 1))) --from;
    while (space(unitAt(text, to))) ++to;
    const std::u16string spaces(static_cast<std::size_t>(magnitude(s.n)), u' ');
    marked_ = false;
    if (text.units().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)) !=
        spaces) {
        edit(ctx, from, to, spaces);
    }
    point_ = from + static_cast<Pos16>(spaces.size());
    select(ctx.view, point_, point_);
}

void State::deleteIndentation(Context& ctx, Step& s) {
    const Text& text = *s.text;
    // The point's line joins the one before it; with an argument the next line joins the
    // point's; an active region spanning lines has all its lines joined.
    Pos16 p = s.point;
    Pos16 beg = 0;
    if (marked_ && s.start != s.end && !s.hadArgument) {
        beg = s.start;
        p = s.end > text.LineEnd(s.start) ? s.end : s.start;
    } else if (s.hadArgument) {
        const std::optional<Pos16> next = nextLine(text, s.point);
        if (!next) {
            marked_ = false;
            select(ctx.view, s.point, s.point);
            return;
        }
        beg = *next - 1;
        p = *next;
    } else {
        beg = text.LineStart(s.point) - 1;
    }
    marked_ = false;
    while (text_->LineStart(p) > beg) {
        p = text_->LineStart(p);
        if (p == 0) break;  // the first line joins nothing (the point went to its start)
        const Text& t = *text_;
        Pos16 from = t.LineStart(p) - 1;  // the line break
        Pos16 to = from + 1;
        while (from > 0 && blank(unitAt(t, from - 1))) --from;
        while (blank(unitAt(t, to))) ++to;
        // fixup-whitespace: no space at a line's edge, before a closing or after an opening
        // bracket.
        const char16_t before = unitAt(t, from - 1);
        const char16_t after = unitAt(t, to);
        const bool none = from == 0 || before == kCR || before == u'(' || before == u'[' ||
                          before == u'{' || to >= t.Length() || after == kCR || after == u')' ||
                          after == u']' || after == u'}';
        edit(ctx, from, to, none ? u"" : u" ");
        p = from;
    }
    point_ = p;
    select(ctx.view, p, p);
}

void State::deleteBlankLines(Context& ctx, Step& s) {
    // As Emacs's delete-blank-lines: on a blank line the blank lines around it shrink to one
    // (an isolated one goes); on another line the blank lines after it go.
    const Text& text = *text_;
    const Pos16 bol = text.LineStart(s.point);
    const bool thisBlank = blankLine(text, bol);
    bool single = false;
    if (thisBlank) {
        const std::optional<Pos16> next = nextLine(text, bol);
        const bool nextBlank = next && blankLine(text, *next);
        const std::optional<Pos16> prev = previousLine(text, bol);
        single = !nextBlank && (!prev || !blankLine(text, *prev));
    }
    Pos16 point = s.point;
    if (thisBlank) {
        Pos16 from = bol;
        if (single) from = nextLine(text, bol).value_or(text.Length());
        // Back to after the last line that holds more than blanks.
        Pos16 to = from;
        while (to > 0 && (blank(unitAt(text, to - 1)) || unitAt(text, to - 1) == kCR)) --to;
        if (to > 0) to = nextLine(text, to).value_or(text.Length());
        if (to < from) {
            edit(ctx, to, from, u"");
            point = to;
        } else {
            point = from;
        }
    }
    if (!(thisBlank && single)) {
        const Text& t = *text_;
        const std::optional<Pos16> next = nextLine(t, point);
        if (next) {
            Pos16 end = *next;
            while (end < t.Length() && (blank(unitAt(t, end)) || unitAt(t, end) == kCR)) ++end;
            if (end < t.Length()) end = t.LineStart(end);
            if (end > *next) edit(ctx, *next, end, u"");
        }
    }
    // A blank line followed by a break at the very end goes, the point at the end.
    const Text& t = *text_;
    if (point == t.LineStart(point)) {
        Pos16 q = point;
        while (blank(unitAt(t, q))) ++q;
        if (unitAt(t, q) == kCR && q + 1 == t.Length()) edit(ctx, point, t.Length(), u"");
    }
    marked_ = false;
    point_ = point;
    select(ctx.view, point, point);
}

void State::backToIndentation(Context& ctx, Step& s) {
    const Text& text = *s.text;
    Pos16 p = text.LineStart(s.point);
    while (blank(unitAt(text, p))) ++p;
    Move(ctx.view, p);
}

// Reading a character -----------------------------------------------------------------------

void State::readChar(Context&, Step& s) {
    reading_ = s.command;
    readCount_ = s.n;
    readLast_ = s.prevLast;
}

bool State::takeChar(Context& ctx, std::string_view stroke, std::string_view typed) {
    const Command command = reading_;
    const std::int64_t n = readCount_;
    reading_ = Command::None;
    std::u16string unit;
    if (stroke == "Tab") {
        unit = u"\t";
    } else if (stroke == "Enter") {
        unit = u"\r";
    } else if (stroke == "Space") {
        unit = u" ";
    } else if (stroke.size() == 6 && stroke.starts_with("Ctrl+") && stroke[5] >= 'A' &&
               stroke[5] <= 'Z') {
        if (stroke == "Ctrl+G") return false;  // keyboard-quit ends the read
        // Ctrl with a letter is its control character; Ctrl+J and Ctrl+M are a line break.
        const char16_t c = static_cast<char16_t>(stroke[5] - 'A' + 1);
        unit.push_back(c == u'\n' ? kCR : c);
    } else if (!typed.empty()) {
        unit = text::Utf8ToUtf16(typed);
    } else {
        return false;
    }
    if (command == Command::CopyToRegister || command == Command::InsertRegister ||
        command == Command::PointToRegister || command == Command::JumpToRegister) {
        last_ = command;
        const text::Decoded d = text::DecodeUtf16(unit, 0);
        registerCommand(ctx, command, d.cp);
        return true;
    }
    const Text& text = Buffer(ctx.view);
    const PointAndSelection ps = ReadPoint(ctx.view, text);
    last_ = command;
    if (command == Command::ZapToChar) {
        last_ = readLast_;
        const text::Decoded d = text::DecodeUtf16(unit, 0);
        zapToChar(ctx, n, d.cp);
        return true;
    }
    if (n <= 0) return true;
    std::u16string repeated;
    for (std::int64_t i = 0; i < n; ++i) repeated += unit;
    marked_ = false;
    edit(ctx, ps.start, ps.end, repeated);
    point_ = ps.start + static_cast<Pos16>(repeated.size());
    select(ctx.view, point_, point_);
    return true;
}

void State::zapToChar(Context& ctx, std::int64_t n, char32_t c) {
    const Text& text = *text_;
    const Pos16 point = ReadPoint(ctx.view, text).point;
    const std::u32string needle(1, c);
    Pos16 other = point;
    for (std::int64_t i = magnitude(n); i > 0; --i) {
        const Match m = text.Search(needle, other, n < 0);
        if (!m.found) return;  // "Search failed": nothing is killed
        other = n < 0 ? m.start : m.end;
    }
    if (other == point) return;
    // A kill like kill-region: it joins a kill right before it.
    const Command prev = last_;
    last_ = Command::ZapToChar;
    const Pos16 from = std::min(point, other);
    const Pos16 to = std::max(point, other);
    std::string killed = text::Utf16ToWtf8(
        text.units().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    KillRing& ring = ctx.shared.ring;
    if (prev == Command::Kill && ring.Size() > 0) {
        std::string newest = ring.Entry(0);
        ring.ReplaceNewest(other < point ? killed + newest : newest + killed);
    } else {
        ring.Push(std::move(killed));
    }
    ExportKill(ctx.services, ctx.shared, ring.Entry(0));
    marked_ = false;
    edit(ctx, from, to, u"");
    point_ = from;
    select(ctx.view, from, from);
    last_ = Command::Kill;
}

// Motion ------------------------------------------------------------------------------------

void State::paragraphMotion(Context& ctx, Step& s) {
    const Text& text = *s.text;
    const bool forward = (s.command == Command::ForwardParagraph) == (s.n > 0);
    Pos16 p = s.point;
    for (std::int64_t i = magnitude(s.n); i > 0; --i) {
        if (forward) {
            // Over blank lines, then over the paragraph, to the start of the blank line after it.
            Pos16 line = text.LineStart(p);
            if (p >= text.Length()) break;
            while (blankLine(text, line)) {
                const std::optional<Pos16> next = nextLine(text, line);
                if (!next) {
                    line = text.Length();
                    break;
                }
                line = *next;
            }
            while (line < text.Length() && !blankLine(text, line)) {
                line = nextLine(text, line).value_or(text.Length());
            }
            p = line;
        } else {
            if (p == 0) break;
            // From the point's line: over blank lines, then over the paragraph, to the blank
            // line before it (from a paragraph's first line that is the line just above).
            Pos16 line = text.LineStart(p);
            while (line > 0 && blankLine(text, line)) line = text.LineStart(line - 1);
            while (line > 0 && !blankLine(text, line)) line = text.LineStart(line - 1);
            p = line;
        }
    }
    Move(ctx.view, p);
}

void State::sexpMotion(Context& ctx, Step& s) {
    const Text& text = *s.text;
    const bool forward = (s.command == Command::ForwardSexp) == (s.n > 0);
    Pos16 p = s.point;
    for (std::int64_t i = magnitude(s.n); i > 0; --i) {
        const std::optional<Pos16> q = forward ? sexpForward(text, p) : sexpBackward(text, p);
        if (!q) {
            if (i == magnitude(s.n)) return;  // a scan error moves nothing
            break;
        }
        p = *q;
    }
    Move(ctx.view, p);
}

// Undo --------------------------------------------------------------------------------------

void State::undoRedo(Context& ctx, Step& s) {
    marked_ = false;
    for (std::int64_t i = s.n; i > 0; --i) {
        const bool current = text_ && revision_ == ctx.view.Revision();
        if (!ctx.view.Redo()) break;
        followUndo(ctx.view, current);
    }
}

}  // namespace tamsor::emacs
