// The Vim state machine: snapshot cache, cursor, counts, the pending operator and the goto
// prefix, motions, mode switches, and the keys that have no binding.
#include "vim/engine.h"

#include <algorithm>

#include "text/utf.h"
#include "vim/commands.h"
#include "vim/macro_text.h"
#include "vim/moves.h"

namespace tamsor::vim {
namespace {

// Ceiling for a typed count and for its product with an operator's count. Digits are added to a
// value that is already capped, so the arithmetic in vimTextKey stays far below the range of the
// type.
constexpr std::int64_t kMaxCount = 9999;
// A page motion multiplies its count by the rows of a page, so it has a higher ceiling than a
// typed count.
constexpr std::int64_t kMaxPageCount = 999999;

// The default covers Mode::Visual and the modes without a selection, so a caller that needs a real
// selection checks s.visual() first.
SelectionKind kindOf(Mode mode) {
    switch (mode) {
        case Mode::VisualLine:
            return SelectionKind::Line;
        case Mode::VisualBlock:
            return SelectionKind::Block;
        default:
            return SelectionKind::Character;
    }
}

// Meant for the three visual commands; the default stands for CommandId::Visual, so another id
// would also give the character mode.
Mode visualModeOf(CommandId id) {
    switch (id) {
        case CommandId::VisualLine:
            return Mode::VisualLine;
        case CommandId::VisualBlock:
            return Mode::VisualBlock;
        default:
            return Mode::Visual;
    }
}

// The default is Yank: an operator added to the big switch of runCommand without a case here would
// copy the text and not change it.
Operator operatorOf(CommandId id) {
    switch (id) {
        case CommandId::Delete:
            return Operator::Delete;
        case CommandId::Change:
            return Operator::Change;
        case CommandId::Indent:
            return Operator::Indent;
        case CommandId::Outdent:
            return Operator::Outdent;
        case CommandId::CaseLower:
            return Operator::Lower;
        case CommandId::CaseUpper:
            return Operator::Upper;
        case CommandId::CaseToggle:
            return Operator::ToggleCase;
        default:
            return Operator::Yank;
    }
}

/// Any operator over spans of a kind.
void operate(VimState& s, Context& c, Operator op, SelectionKind kind,
             const std::vector<CpSpan>& spans) {
    // The code below takes front() and back(), which need at least one span.
    if (spans.empty()) return;
    switch (op) {
        case Operator::Indent:
        case Operator::Outdent: {
            const Snapshot& t = vimBuffer(s, c.port);
            const CpSpan last = spans.back();
            // Spans end one past their last character. A span of whole rows ends at the start of
            // the next row, which must not be shifted: with "ab", a line break and "cd", the span
            // 0 to 3 gives end 2, still in row 0. An empty span keeps its own position.
            const Cp end = last.end > last.start ? last.end - 1 : last.end;
            vimShiftRows(s, c, t.Row(spans.front().start), t.Row(end), op == Operator::Indent);
            return;
        }
        case Operator::Lower:
        case Operator::Upper:
        case Operator::ToggleCase: {
            // The caret of a case change goes to the start of the first span. It is taken once, so
            // the later spans of a block pass the same place and do not pull the caret down with
            // them.
            const Cp caret = spans.front().start;
            // A block has a span for each row; the group makes them one step of undo.
            vimEditGroup(c.port, [&] {
                for (const CpSpan& span : spans) vimCase(s, c, span, op, caret);
            });
            return;
        }
        default:
            // Delete, change and yank end here. They need the kind as well as the spans, unlike
            // the row shifts and case changes above.
            vimOperate(s, c, op, kind, spans);
    }
}

/// A motion or an object that could not be made: the pending operator and count are dropped.
Outcome fail(VimState& s) {
    // The result still says true, so the key counts as handled and is not offered elsewhere.
    // Clearing the recording keeps the half-made command from becoming the change that "."
    // repeats, and clearing the register name keeps it from reaching the next command.
    s.failed = true;
    s.clearPrefix();
    s.registerName = 0;
    s.recording = false;
    return {true, {}};
}

/// The count a command runs with: the typed one times the operator's.
std::int64_t effectiveCount(const VimState& s) {
    // No count reads as 1. With 2d3w the operator holds 2 and the motion 3, which gives 6; with
    // d3w operatorCount is 0 and the product is skipped. Callers that must tell "no count" from a
    // typed 1 look at the raw fields, as runCommand does for its flag typed.
    std::int64_t count = s.count < 2 ? 1 : s.count;
    if (s.operatorCount > 0) count = std::min(count * s.operatorCount, kMaxCount);
    return count;
}

/// Moves to q, or applies the pending operator from p to q.
Outcome land(VimState& s, Context& c, const Snapshot& t, Cp p, Cp q, MotionType type,
             bool exclusiveRule) {
    // With no operator waiting this is a plain move. In a visual mode setVimCursor extends the
    // selection from the anchor, so the same path serves both. The goal column is dropped because
    // these landings set a new column of their own.
    if (s.pending == Operator::None) {
        s.clearPrefix();
        s.goalSet = false;
        setVimCursor(s, c.port, t, t.Normal(q));
        return {true, {}};
    }
    // The operator is copied out before clearPrefix, which drops it. The prefix is cleared before
    // the text changes, so the edit runs with no command half pending.
    const Operator op = s.pending;
    s.clearPrefix();
    s.goalSet = false;
    // The two ends are put in order first, so that a motion upwards takes the same rows as one
    // downwards.
    if (type == MotionType::Linewise) {
        operate(
            s, c, op, SelectionKind::Line,
            {t.Selection(SelectionKind::Line, std::min(p, q), t.Normal(std::max(p, q))).front()});
        return {true, {}};
    }
    const Cp start = std::min(p, q);
    Cp end = std::max(p, q);
    // Operators work on spans that end one past the last character, so an inclusive landing moves
    // on by one.
    if (type == MotionType::Inclusive) end = t.Next(end);
    // With "ab", an empty row and "cd", a paragraph motion from 0 lands at 3, the start of the
    // empty row. From 0 the start is not past the indent, so row 0 goes as a whole row. From 1 the
    // end is pulled back to 2: only "b" goes and the line break stays.
    if (exclusiveRule && type == MotionType::Exclusive && end > start &&
        t.Row(end) > t.Row(start) && end == t.RowStart(t.Row(end))) {
        // An exclusive motion that ends at a row's start ends at the row before; from the
        // row's indent it takes whole rows.
        const std::int64_t first = t.Row(start);
        const Cp firstStart = t.RowStart(first);
        if (start <= t.First(firstStart, t.RowEnd(first))) {
            operate(s, c, op, SelectionKind::Line,
                    {t.Selection(SelectionKind::Line, start, t.Prev(end)).front()});
            return {true, {}};
        }
        end = t.RowEnd(t.Row(end) - 1);
    }
    operate(s, c, op, SelectionKind::Character, {{start, end}});
    return {true, {}};
}

// Zero stands for "no character typed"; vimArgument treats it as giving up the wait.
char32_t firstCodePoint(std::string_view typed) {
    if (typed.empty()) return 0;
    return text::DecodeUtf8(typed, 0).cp;
}

/// The motions beyond the text model's own: character search, WORDs, paragraphs, brackets,
/// rows of the screen.
Outcome extraMotion(VimState& s, Context& c, const Snapshot& t, Cp p, CommandId cmd,
                    MotionType type, std::int64_t count, bool typed) {
    // Stays empty when the target does not exist; the check after the switch turns that into a
    // failed command that moves and changes nothing.
    std::optional<Cp> q;
    bool exclusiveRule = false;
    switch (cmd) {
        case CommandId::FindForward:
        case CommandId::FindBackward:
        case CommandId::TillForward:
        case CommandId::TillBackward:
            // The character to look for is the next key, so nothing moves yet. The count and the
            // pending operator are left in place, and vimArgument picks them up to finish the
            // motion.
            s.await = Await::Find;
            s.awaitKind = cmd == CommandId::FindForward    ? 'f'
                          : cmd == CommandId::FindBackward ? 'F'
                          : cmd == CommandId::TillForward  ? 't'
                                                           : 'T';
            return {true, {}};
        case CommandId::FindAgain:
        case CommandId::FindReverse: {
            // Without an earlier character search there is nothing to repeat.
            if (s.findKind == 0) return fail(s);
            char kind = s.findKind;
            if (cmd == CommandId::FindReverse) {
                // Reversing swaps the case of the kind: f with F and t with T. The last branch is
                // reached for 'T' and gives 't'.
                kind = kind == 'f' ? 'F' : kind == 'F' ? 'f' : kind == 't' ? 'T' : 't';
            }
            // The true marks a repeated search, where vimArgument passes false for the first one.
            // The range type is then worked out from the direction actually searched, since a
            // forward search takes the character it lands on and a backward one does not.
            q = findInRow(t, p, kind, firstCodePoint(s.findChar), count, true);
            type = kind == 'f' || kind == 't' ? MotionType::Inclusive : MotionType::Exclusive;
            break;
        }
        case CommandId::BigWordNext:
            if (s.pending == Operator::Change && p < t.Size() && !t.IsBlank(p)) {
                // cW changes to the end of the WORD, as cw to the end of the word.
                q = wordMove(t, p, 'e', true, 1);
                // On the last character of a WORD an end-of-WORD move would run on to the end of
                // the next one. With "a bc" and the caret on "a", cW must change "a" alone, so the
                // landing is set back to the caret. A count then moves on from there: c2W reaches
                // "c".
                if (p < t.Size() - 1 && moveClass(t.Char(t.Next(p)), true) == 0) q = p;
                if (count > 1) q = wordMove(t, *q, 'e', true, count - 1);
                type = MotionType::Inclusive;
            } else {
                q = wordMove(t, p, 'w', true, count);
                // The last WORD of a row: an operator stops at the row's end.
                if (s.pending != Operator::None && t.Row(*q) > t.Row(p)) {
                    // With "ab" over "  cd", dW from 0 lands at 5, on "c", the first non-blank of
                    // its row. The landing is put back to 2, the end of the row above, so "ab"
                    // goes while the line break and the indent stay. A landing further into a row
                    // is left as it is.
                    const Cp re = t.RowEnd(t.Row(*q) - 1);
                    if (*q == t.Size() ||
                        t.First(t.RowStart(t.Row(*q)), t.RowEnd(t.Row(*q))) == *q) {
                        q = std::max(p, re);
                    }
                }
            }
            break;
        case CommandId::BigWordPrev:
            q = wordMove(t, p, 'b', true, count);
            break;
        case CommandId::BigWordEnd:
            q = wordMove(t, p, 'e', true, count);
            break;
        case CommandId::WordEndBack:
            q = wordMove(t, p, 'g', false, count);
            break;
        case CommandId::BigWordEndBack:
            q = wordMove(t, p, 'g', true, count);
            break;
        case CommandId::ParagraphNext:
        case CommandId::ParagraphPrev:
            q = paragraphMove(t, p, cmd == CommandId::ParagraphNext, count);
            exclusiveRule = true;
            break;
        case CommandId::MatchPair:
            // A count makes this key a percentage of the text, without one it looks for the
            // matching bracket. This is why the flag typed is passed in: a count of 1 must not be
            // taken for none.
            if (typed) {
                if (count > 100) return fail(s);
                // Rounds up to a whole row and then makes it zero-based: 50 percent of 7 rows is
                // (350 + 99) / 100 = 4, so row 3. The clamp keeps the result a real row.
                const std::int64_t row = std::clamp<std::int64_t>(
                    (count * t.LineCount() + 99) / 100 - 1, 0, t.LastRow());
                q = t.First(t.RowStart(row), t.RowEnd(row));
                type = MotionType::Linewise;
            } else {
                q = matchPair(t, p);
            }
            break;
        case CommandId::WordSearchForward:
        case CommandId::WordSearchBackward: {
            const std::optional<CpSpan> word = keywordAt(t, p);
            if (!word) return fail(s);
            // The word and its direction are kept in the state, so that n and N come back to this
            // function and repeat the search without the application.
            s.searchWord = t.Slice(word->start, word->end);
            s.searchBackward = cmd == CommandId::WordSearchBackward;
            // From the start of the word: the word itself is found last.
            q = findWord(t, word->start, s.searchWord, s.searchBackward, count);
            exclusiveRule = true;
            break;
        }
        case CommandId::NextMatch:
        case CommandId::PrevMatch:
            // The comparison flips the direction for the opposite key: after a backward search,
            // PrevMatch gives true != true, which is false, and so searches forward.
            q = findWord(t, p, s.searchWord, s.searchBackward != (cmd == CommandId::PrevMatch),
                         count);
            exclusiveRule = true;
            break;
        case CommandId::ScreenTop:
        case CommandId::ScreenMiddle:
        case CommandId::ScreenBottom: {
            // The port's first visible line is clamped to the rows of the snapshot, and at least
            // one row is taken as visible, so top is never below bottom and both are real rows.
            const std::int64_t top =
                std::clamp<std::int64_t>(c.port.FirstVisibleLine(), 0, t.LastRow());
            const std::int64_t bottom = std::clamp<std::int64_t>(
                top + std::max(c.port.VisibleLines(), 1) - 1, top, t.LastRow());
            // The middle row is the default. A count moves inwards from an edge and stops at the
            // other: with rows 10 to 40 on screen, a count of 3 gives row 12 from the top and row
            // 38 from the bottom.
            std::int64_t row = (top + bottom) / 2;
            if (cmd == CommandId::ScreenTop) row = std::min(top + count - 1, bottom);
            if (cmd == CommandId::ScreenBottom) row = std::max(bottom - count + 1, top);
            q = t.First(t.RowStart(row), t.RowEnd(row));
            break;
        }
        default:
            return fail(s);
    }
    if (!q) return fail(s);
    // These are the long moves that '' and `` return from. The place is noted after the check for
    // a target, so a failed search leaves the earlier jump as it was. It is noted before land,
    // because an operator may change the text there.
    if (cmd == CommandId::MatchPair || cmd == CommandId::ParagraphNext ||
        cmd == CommandId::ParagraphPrev || cmd == CommandId::WordSearchForward ||
        cmd == CommandId::WordSearchBackward || cmd == CommandId::NextMatch ||
        cmd == CommandId::PrevMatch || cmd == CommandId::ScreenTop ||
        cmd == CommandId::ScreenMiddle || cmd == CommandId::ScreenBottom) {
        s.jumpFrom = p;
        s.hasJump = true;
    }
    return land(s, c, t, p, *q, type, exclusiveRule);
}

// The usual end of a command. It also drops the register name, so a register chosen with the quote
// key serves one command. Callers that return requests for the application call it for the
// clearing alone and build their own result.
Outcome done(VimState& s) {
    s.clearPrefix();
    s.registerName = 0;
    s.goalSet = false;
    return {true, {}};
}

// The count is stored in insertCount because the callers run done right after, which clears
// s.count; the repeats are made only when insert mode ends. insertStart is kept in UTF-16 units,
// the port's own measure, and tells later which text was typed. The mode is set before the cursor,
// since setVimCursor shows a selection while the mode is visual.
void enterInsert(VimState& s, port::TextPort& port, const Snapshot& t, Cp x, std::int64_t count = 1,
                 bool open = false) {
    s.mode = Mode::Insert;
    s.insertCount = std::max<std::int64_t>(count, 1);
    s.insertOpen = open;
    s.insertStart = t.ToUtf16(t.Clamp(x));
    setVimCursor(s, port, t, x);
}

/// The stroke split into its modifiers and key name.
struct Stroke {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::string_view key;
};

// Modifiers are recognised in the fixed order Ctrl, Alt, Shift: "Ctrl+Shift+V" gives both flags
// and the key "V". The key is a view into the caller's string and must not outlive it.
Stroke splitStroke(std::string_view stroke) {
    Stroke out;
    auto take = [&](std::string_view prefix, bool& flag) {
        // A prefix is taken off only when something follows it, so the key is not left empty by
        // the split.
        if (stroke.size() > prefix.size() && stroke.substr(0, prefix.size()) == prefix) {
            flag = true;
            stroke.remove_prefix(prefix.size());
        }
    };
    take("Ctrl+", out.ctrl);
    take("Alt+", out.alt);
    take("Shift+", out.shift);
    out.key = stroke;
    return out;
}

// The key is one character when the first decoded character uses up all its bytes. An accented
// letter of two bytes passes, while names such as "Home" or "F1" do not.
bool singleCharacter(std::string_view key) {
    if (key.empty()) return false;
    const text::Decoded d = text::DecodeUtf8(key, 0);
    return d.len == key.size();
}

}  // namespace

// The views point at string literals, so they stay valid for as long as the program runs.
std::string_view ModeName(Mode mode) {
    switch (mode) {
        case Mode::Insert:
            return "insert";
        case Mode::Visual:
            return "visual";
        case Mode::VisualLine:
            return "visual-line";
        case Mode::VisualBlock:
            return "visual-block";
        case Mode::Replace:
            return "replace";
        case Mode::Normal:
            break;
    }
    return "normal";
}

namespace {

/// Whether the port's change since the snapshot is exactly the expected typing; then the
/// snapshot takes the same edit.
bool patchTyping(VimState& s, const port::TextPort& port) {
    // Moving from an optional leaves it engaged, so the reset is needed: an expectation is tried
    // once, whether it matches or not.
    const std::optional<ExpectedTyping> typing = std::move(s.typing);
    s.typing.reset();
    if (!typing || !s.text) return false;
    const port::Pos16 start = typing->at.start();
    const port::Pos16 end = typing->at.end();
    const auto inserted = static_cast<port::Pos16>(typing->text.size());
    // Typing replaces the selection, so the length must fit exactly: with 10 units before, units 3
    // to 5 selected and one unit typed, 9 are left. Together with the comparison of the inserted
    // text this rejects a different change.
    if (port.Length() != typing->lengthBefore - (end - start) + inserted) return false;
    if (port.Range(start, start + inserted) != typing->text) return false;
    // A CR typed in front of an LF merges with it into one line break. The text is not empty here,
    // since expectTyping stores no empty one.
    if (typing->text.back() == u'\r' &&
        port.Range(start + inserted, start + inserted + 1) == u"\n") {
        return false;
    }
    std::u32string with;
    for (std::size_t i = 0; i < typing->text.size();) {
        const text::Decoded d = text::DecodeUtf16(typing->text, i);
        with.push_back(d.cp == U'\r' ? U'\n' : d.cp);
        i += d.len;
    }
    Snapshot& t = *s.text;
    // The marks are moved while the snapshot still has the old text, because the positions of the
    // edit refer to that text. The patch comes after.
    vimMoveMarks(s, t, t.Index(start), t.Index(end), with);
    t.Patch(t.Index(start), t.Index(end), with);
    // Taking over the port's revision is what makes the snapshot current again for vimBuffer.
    s.revision = port.Revision();
    return true;
}

/// Code points of units from the control, line breaks as LF.
std::u32string codePoints(std::u16string_view units) {
    std::u32string with;
    with.reserve(units.size());
    for (std::size_t i = 0; i < units.size();) {
        const text::Decoded d = text::DecodeUtf16(units, i);
        with.push_back(d.cp == U'\r' ? U'\n' : d.cp);
        i += d.len;
    }
    return with;
}

// The first half of a surrogate pair; followed by a unit that isLow accepts, it forms a single
// code point.
bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

/// Whether the port can tell what changed since the snapshot, in stretches small enough to
/// patch; then the snapshot (and the marks) take the same changes.
bool patchChanges(VimState& s, const port::TextPort& port) {
    // All tests are made before the first patch, so a return of false leaves the snapshot and the
    // marks untouched and the caller can still read the whole text.
    if (!s.text) return false;
    const std::optional<std::vector<port::TextPort::Span>> changes = port.ChangesSince(s.revision);
    if (!changes) return false;
    const std::vector<port::ChangedRegion> regions = port::MergeChanges(*changes);
    Snapshot& t = *s.text;
    // The snapshot must count the units the port had (a CR LF pair is one character of the
    // snapshot but two units: no patch can follow such a text).
    port::Pos16 oldLength = port.Length();
    // Works back to the length before the changes: if the port now has 12 units and one region
    // turned 2 units into 5, it had 9.
    for (const port::ChangedRegion& r : regions) {
        oldLength -= (r.newEnd - r.newStart) - (r.oldEnd - r.oldStart);
    }
    if (t.ToUtf16(t.Size()).get() != oldLength) return false;
    std::size_t inserted = 0;
    for (const port::ChangedRegion& r : regions) {
        inserted += static_cast<std::size_t>(r.newEnd - r.newStart);
        // A stretch must start and end between characters of the snapshot.
        for (const port::Pos16 at : {r.oldStart, r.oldEnd}) {
            // A position inside a character does not survive the way to a code point index and
            // back, which shows that the region cuts a character in two.
            if (t.ToUtf16(t.Index(U16(at))).get() != at) return false;
        }
    }
    // Beyond a quarter of the text plus a fixed allowance the patch is given up for a full read.
    // For a text of 8000 characters the limit is 2000 + 4096 = 6096 inserted units.
    if (inserted > static_cast<std::size_t>(t.Size().get()) / 4 + 4096) return false;
    std::vector<std::u16string> texts(regions.size());
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const port::ChangedRegion& r = regions[k];
        // One unit either side too: the stretch must not pair with its neighbours into a
        // surrogate pair or a CR LF, which a patch cannot follow.
        const std::u16string around = port.Range(r.newStart - 1, r.newEnd + 1);
        // At the start of the text there is no unit before the region, so nothing is skipped in
        // what was read.
        const std::size_t lead = r.newStart > 0 ? 1 : 0;
        const std::u16string_view inner = std::u16string_view(around).substr(
            lead, static_cast<std::size_t>(r.newEnd - r.newStart));
        // A port that returned less than was asked for cannot be followed.
        if (inner.size() != static_cast<std::size_t>(r.newEnd - r.newStart)) return false;
        if (inner.find(u'\n') != std::u16string_view::npos) return false;
        const char16_t before = lead > 0 ? around.front() : u'\0';
        const char16_t after =
            around.size() > lead + inner.size() ? around[lead + inner.size()] : u'\0';
        // After a pure deletion the units on either side of the gap meet, so each is tested
        // against the other: a high half left before a low half would become a new character.
        const char16_t first = inner.empty() ? after : inner.front();
        const char16_t last = inner.empty() ? before : inner.back();
        if ((isHigh(before) && isLow(first)) || (isHigh(last) && isLow(after)) || after == u'\n') {
            return false;
        }
        texts[k] = inner;
    }
    // Goes from the last region to the first. Each region is given in positions of the old text,
    // and a patch shifts what comes after it, so the positions of the regions still to do stay
    // right.
    for (std::size_t k = regions.size(); k-- > 0;) {
        const port::ChangedRegion& r = regions[k];
        const std::u32string with = codePoints(texts[k]);
        const Cp a = t.Index(U16(r.oldStart));
        const Cp b = t.Index(U16(r.oldEnd));
        vimMoveMarks(s, t, a, b, with);
        t.Patch(a, b, with);
    }
    s.revision = port.Revision();
    return true;
}

}  // namespace

// Reads the port in pieces, so that the UTF-16 text is not held a second time as a whole. The
// snapshot object is emptied and filled again, so references to it from vimBuffer stay bound to
// the same object but see the new text.
void vimReadSnapshot(VimState& s, const port::TextPort& port) {
    constexpr port::Pos16 kPiece = 1 << 20;
    if (!s.text) s.text.emplace(Text());
    Snapshot& t = *s.text;
    const port::Pos16 length = port.Length();
    t.Clear(static_cast<std::size_t>(length));
    std::u16string piece;
    // The step is cut to what is left, so the position ends exactly at the length and the last
    // piece does not ask for more than the port has.
    for (port::Pos16 at = 0; at < length; at += std::min(kPiece, length - at)) {
        port.Read(at, at + std::min(kPiece, length - at), piece);
        t.Append16(piece);
    }
    t.Finish();
    s.revision = port.Revision();
}

void expectTyping(VimState& s, const port::TextPort& port, std::u16string text) {
    // Catch up with the key typed before this one, so that a run of typing follows along;
    // without a match the port's account of the changes, else the snapshot stays stale and
    // the next read takes the whole text again rather than for every key.
    if (s.text && s.revision != port.Revision() && !patchTyping(s, port)) patchChanges(s, port);
    s.typing.reset();
    // An expectation can only be applied to a snapshot that matches the port at this moment. With
    // a stale one the positions would mean other characters.
    if (text.empty() || !s.text || s.revision != port.Revision()) return;
    // An LF could pair with a CR beside it into one line break, which a patch cannot follow.
    if (text.find(u'\n') != std::u16string::npos) return;
    // The selection and the length are taken before the key reaches the control; patchTyping
    // compares the port with them afterwards.
    s.typing = ExpectedTyping{port.GetSelection(), std::move(text), port.Length()};
}

// The one way to a current snapshot, trying the cheapest first: nothing if the revision is the
// same, then the expected typing, then the port's list of changes, then a full read. The result
// refers to the text inside the state and is updated in place, so after an edit call this again
// and take no old position for a new one.
const Snapshot& vimBuffer(VimState& s, const port::TextPort& port) {
    if (s.text && s.revision != port.Revision() && patchTyping(s, port)) return *s.text;
    // The expectation is dropped here even when the snapshot was already current, so it cannot be
    // matched against some later change.
    s.typing.reset();
    if (s.text && s.revision != port.Revision() && patchChanges(s, port)) return *s.text;
    if (!s.text || s.revision != port.Revision()) vimReadSnapshot(s, port);
    return *s.text;
}

void resetVim(VimState& s, port::TextPort& port) {
    // The control still shows the selection of the visual mode; it is collapsed to the head before
    // the state goes. With a stale snapshot the head cannot be turned into a position of the port,
    // so the selection is left alone.
    if (s.visual() && s.text && s.revision == port.Revision()) {
        const U16 head = s.text->ToUtf16(s.text->Clamp(s.head));
        port.Select(head.get(), head.get());
    }
    s = VimState{};
}

// In a visual mode the port holds the whole selected range, or a bare caret for a block, so its
// selection does not tell where the head is.
U16 vimCaret(VimState& s, const port::TextPort& port) {
    if (s.visual()) {
        const Snapshot& t = vimBuffer(s, port);
        return t.ToUtf16(t.Clamp(s.head));
    }
    return port.GetSelection().start();
}

// The port gets a plain caret in block mode (see setVimCursor), so the selected part of each row
// is given out here. The list is empty in the other modes.
std::vector<U16Span> vimBlockSpans(VimState& s, const port::TextPort& port) {
    std::vector<U16Span> out;
    if (s.mode != Mode::VisualBlock) return out;
    const Snapshot& t = vimBuffer(s, port);
    for (const CpSpan& span : selection(s, t, s.head)) {
        out.push_back({t.ToUtf16(t.Clamp(span.start)), t.ToUtf16(t.Clamp(span.end))});
    }
    return out;
}

std::vector<CpSpan> selection(const VimState& s, const Snapshot& t, Cp head) {
    // After a vertical motion the head may stand in a row shorter than the goal column. The goal
    // is passed along so that the block is not measured by the head alone.
    if (s.mode == Mode::VisualBlock && s.goalSet) return t.Block(s.anchor, head, s.goal);
    return t.Selection(kindOf(s.mode), s.anchor, head);
}

// Puts the head into the state and the matching selection into the port. In the modes without a
// selection both ends are the head. Set s.mode and s.anchor before the call, since the range shown
// is worked out from them.
void setVimCursor(VimState& s, port::TextPort& port, const Snapshot& t, Cp pos) {
    s.head = t.Clamp(pos);
    CpSpan shown{s.head, s.head};
    if (s.visual() && s.mode != Mode::VisualBlock) {
        const auto spans = selection(s, t, s.head);
        if (!spans.empty()) shown = spans.front();
    }
    // vimPosition compares the port's caret with this value to notice a caret that was moved by
    // something else.
    s.lastDestination = t.ToUtf16(s.head);
    port.Select(t.ToUtf16(t.Clamp(shown.start)).get(), t.ToUtf16(t.Clamp(shown.end)).get());
    // The head can be at either end of the selection, so the view is sent to it explicitly.
    if ((s.mode == Mode::Visual || s.mode == Mode::VisualLine) && !shown.empty()) {
        scrollVimHead(port, s.lastDestination);
    }
}

void scrollVimHead(port::TextPort& port, U16 pos) {
    port.ScrollIntoView(pos.get());
}

Cp vimPosition(VimState& s, const port::TextPort& port, const Snapshot& t) {
    if (s.visual()) return s.head;
    const U16 start = port.GetSelection().start();
    // The caret is not where the engine left it, so the column remembered for up and down no
    // longer applies. A run of vertical motions leaves it matching, and the goal survives.
    if (start != s.lastDestination) s.goalSet = false;
    return t.Normal(t.Index(start));
}

// Half of the visible rows, rounded up, and at least 1 so that a tiny view still scrolls: 25 rows
// give 13. The page commands use twice that, here 26.
std::int64_t vimPageRows(const port::TextPort& port) {
    return std::max<std::int64_t>((port.VisibleLines() + 1) / 2, 1);
}

bool vimTextKey(VimState& s, std::string_view stroke) {
    if (s.mode == Mode::Insert || s.mode == Mode::Replace) return false;
    const Stroke k = splitStroke(stroke);
    // These keys would paste, cut or delete in an ordinary edit control. They are reported as
    // taken and do nothing, so the text cannot change behind a command mode.
    if (k.ctrl && !k.alt &&
        (k.key == "V" || k.key == "X" || k.key == "Backspace" || k.key == "Delete")) {
        return true;
    }
    const bool plain = !k.ctrl && !k.alt && !k.shift;
    if (plain && k.key.size() == 1 && k.key[0] >= '0' && k.key[0] <= '9') {
        const int digit = k.key[0] - '0';
        // A leading 0 is no digit of a count. Once a count has begun it is: 1 and then 0 gives 10.
        if (digit == 0 && s.count == 0) return true;
        // The old count is shifted by one place: 12 and then 3 gives 123. At the ceiling further
        // digits change nothing.
        s.count = std::min(s.count * 10 + digit, kMaxCount);
        return true;
    }
    if (k.shift && k.key == "Insert") return true;
    if (k.alt) return k.key == "Backspace";
    if (k.ctrl) return false;
    // A key that would type or edit text but has no command here is taken and cancels a half-typed
    // count or operator. Function and navigation keys fall through to false and leave the prefix
    // alone.
    if (k.key == "Backspace" || k.key == "Tab" || k.key == "Enter" || k.key == "Space" ||
        k.key == "Delete" || singleCharacter(k.key)) {
        s.clearPrefix();
        return true;
    }
    return false;
}

QuotedKey vimQuotedKey(VimState& s, port::TextPort& port, std::string_view stroke) {
    if (s.mode != Mode::Insert || !s.quote) return {};
    if (stroke.empty()) return {true, false};  // a modifier alone: keep waiting
    // The quote holds for one real key, so it ends here whatever that key turns out to be.
    s.quote = false;
    const Stroke k = splitStroke(stroke);
    char16_t c = 0;
    // Ctrl together with Alt is how AltGr arrives on many keyboards, so such a stroke is treated
    // as a typed character and not as a control code.
    if (!k.ctrl || k.alt) {
        if (k.key == "Backspace") {
            c = 8;
        } else if (k.key == "Tab") {
            c = 9;
        } else if (k.key == "Enter") {
            c = 13;
        } else if (k.key == "Esc") {
            c = 27;
        } else {
            return {true, false};  // the control types it as usual
        }
    } else if (k.key.size() == 1 && k.key[0] >= 'A' && k.key[0] <= 'Z') {
        // The control code is the place of the letter in the alphabet: Ctrl+A gives 1 and Ctrl+Z
        // gives 26.
        c = static_cast<char16_t>(k.key[0] - 'A' + 1);
    } else {
        constexpr struct {
            std::string_view key;
            char16_t c;
        } kControls[] = {{"[", 27}, {"\\", 28}, {"]", 29}, {"^", 30}, {"_", 31}};
        for (const auto& control : kControls) {
            if (!k.shift && k.key == control.key) c = control.c;
        }
        // A Ctrl combination without a control code is swallowed, so that it does not run its
        // usual command right after the quote key.
        if (c == 0) return {true, true};
    }
    const port::Selection sel = port.GetSelection();
    const char16_t one[1] = {c};
    port.Replace(sel.start(), sel.end(), std::u16string_view(one, 1));
    return {true, true};
}

// False means the id is no insert-mode edit, and the caller can pass the key on. The two commands
// that need another key just set a flag and leave the text alone; vimQuotedKey and vimArgument
// finish them.
bool vimInsertCommand(VimState& s, Context& c, std::string_view id) {
    const CommandRow* row = FindCommand(id);
    if (!row || row->kind != CommandKind::Insert) return false;
    if (row->command == CommandId::InsertQuote) {
        s.quote = true;
        return true;
    }
    if (row->command == CommandId::InsertRegister) {
        s.await = Await::InsertRegister;
        return true;
    }
    const Snapshot& t = vimBuffer(s, c.port);
    const port::Selection sel = c.port.GetSelection();
    Cp a = t.Index(sel.start());
    const Cp b = t.Index(sel.end());
    // A selection is deleted as it is, whichever of the commands was given. Only a bare caret
    // needs a stretch worked out, and at the start of the text there is none, so a stays equal to
    // b and nothing is replaced.
    if (a == b && a > 0) {
        const Cp rowStart = t.RowStart(t.Row(a));
        switch (row->command) {
            case CommandId::InsertBack:
                a = t.Prev(a);
                break;
            case CommandId::InsertWordBack:
                // At the start of a row one step back removes the line break and joins the rows.
                // Elsewhere the word motion is stopped at the row's start, so it does not run into
                // the row above.
                a = a == rowStart
                        ? t.Prev(a)
                        : std::max(t.Motion(a, MotionName::WordPrev, 1, true, 0), rowStart);
                break;
            default: {
                // Deletes first what was typed since insert mode began, then the rest. With "foo
                // bar", typing begun at 4 and the caret at 7, "bar" goes; with the caret then at 4
                // the test fails and "foo " goes as well.
                const Cp i = t.Index(s.insertStart);
                a = i > rowStart && i < b ? i : rowStart;
                break;
            }
        }
    }
    if (a != b) vimReplace(s, c.port, {a, b}, U"");
    return true;
}

namespace {

Outcome runCommand(VimState& s, Context& c, const CommandRow* row) {
    port::TextPort& port = c.port;
    // Whatever a command changes undoes as one step.
    port::UndoGroup group(port);
    CommandId cmd = row->command;

    // An interrupt leaves insert mode on the same path as Normal but without the copies of a block
    // insert or a count. row->command keeps the original id, and the tests below read that and not
    // cmd.
    if (cmd == CommandId::Interrupt) {
        s.blockInsert.reset();
        cmd = CommandId::Normal;
    }
    if (cmd == CommandId::Normal) {
        s.quote = false;
        const Snapshot* t = &vimBuffer(s, port);
        Cp p;
        if (s.mode == Mode::Replace) {
            p = t->Index(port.GetSelection().start());
            const Cp from = t->Index(s.insertStart);
            // What was typed is the text from the start of the insert to the caret. If the caret
            // has moved before that start there is no such stretch, and the text counts as empty.
            s.typedText = from <= p ? t->Slice(from, p) : std::u32string();
            if (s.insertCount > 1 && !s.typedText.empty() && row->command == CommandId::Normal) {
                // 3Rab<Esc>: the typed text replaces twice more after it.
                const std::int64_t times = s.insertCount;
                s.insertCount = 1;
                const std::u32string typed = s.typedText;
                for (std::int64_t i = 1; i < times; ++i) {
                    for (const char32_t ch : typed) {
                        std::string one;
                        text::AppendUtf8(one, ch);
                        vimReplaceKey(s, c, ch == U'\n' ? "Enter" : one, one);
                    }
                }
                t = &vimBuffer(s, port);
                p = t->Index(port.GetSelection().start());
            }
            s.replaced.clear();
            s.insertCount = 1;
            // Noted before the caret steps back, so that InsertAgain goes on where the typing
            // stopped and not one character earlier.
            s.lastInsert = t->ToUtf16(t->Clamp(p));
            s.hasLastInsert = true;
            // Leaving insert mode puts the caret on the last typed character; at the start of a
            // row it stays, so it does not move to the row above.
            if (p > t->RowStart(t->Row(p))) p = t->Prev(p);
        } else if (s.mode == Mode::Insert) {
            p = t->Index(port.GetSelection().start());
            if (s.blockInsert) {
                // The record is copied and cleared first, so it is used for this insert alone. The
                // call may change the text, hence the new snapshot after it.
                const BlockInsert b = *s.blockInsert;
                s.blockInsert.reset();
                p = finishVimBlockInsert(s, port, p, b);
                t = &vimBuffer(s, port);
            } else {
                const Cp from = t->Index(s.insertStart);
                s.typedText = from <= p ? t->Slice(from, p) : std::u32string();
                if (s.insertCount > 1 && !s.typedText.empty() &&
                    row->command == CommandId::Normal) {
                    // 3ix<Esc>: the typed text twice more after it (o and O: as rows).
                    std::u32string more;
                    // Starts at 1 because one copy is already in the text. For 3oab the text added
                    // is a break and "ab", twice, which makes three rows; for 3iab it is "abab".
                    for (std::int64_t i = 1; i < s.insertCount; ++i) {
                        if (s.insertOpen) more += U"\n";
                        more += s.typedText;
                    }
                    vimReplace(s, port, {p, p}, more);
                    p += static_cast<std::int64_t>(more.size());
                    t = &vimBuffer(s, port);
                }
            }
            s.insertCount = 1;
            s.insertOpen = false;
            s.lastInsert = t->ToUtf16(t->Clamp(p));
            s.hasLastInsert = true;
            if (p > t->RowStart(t->Row(p))) p = t->Prev(p);
        } else {
            p = vimPosition(s, port, *t);
        }
        // The mode changes after the position was read, since vimPosition takes the head while a
        // visual mode is on, and before the cursor is set, so that a caret is shown and no
        // selection.
        s.mode = Mode::Normal;
        s.clearPrefix();
        s.goalSet = false;
        setVimCursor(s, port, *t, t->Normal(p));
        return {true, {}};
    }
    // From here on the insert and replace modes are done with: they run insert edits and report
    // anything else as not handled.
    if (s.mode == Mode::Insert || s.mode == Mode::Replace) {
        return {vimInsertCommand(s, c, row->id), {}};
    }
    if (row->kind == CommandKind::Insert) return {false, {}};

    // Counts and prefixes. The 0 key and Home are digits while a count is being typed.
    if (row->command == CommandId::Motion && row->motion == MotionName::LineStart && s.count != 0) {
        s.count = std::min(s.count * 10, kMaxCount);
        return {true, {}};
    }
    std::int64_t count = effectiveCount(s);
    // Some commands act differently with a typed 1 than without a count, and effectiveCount gives
    // 1 for both.
    const bool typed = s.count > 0 || s.operatorCount > 0;
    // The first key of the prefix only sets the flag. Pressed again, the command passes this test
    // and runs on as the motion in its table row. The other second keys are caught by vimArgument
    // before they get here.
    if (cmd == CommandId::GotoPrefix && !s.gotoPending) {
        s.gotoPending = true;
        return {true, {}};
    }
    s.gotoPending = false;

    const Snapshot& t = vimBuffer(s, port);
    const Cp p = vimPosition(s, port, t);
    // Comes after vimPosition, which may have dropped the goal. During a run of vertical motions
    // the old goal is kept, so passing through a short row does not lose the column.
    if (!s.goalSet) s.goal = t.Column(p);
    const std::int64_t r = t.Row(p);
    const Cp rowStart = t.RowStart(r);
    const Cp rowEnd = t.RowEnd(r);
    // The last row of a command over rows, count rows from the caret's own: with a count of 3 in
    // row 5 it is row 7. It stops at the end of the text.
    const std::int64_t lastRowOfCount = std::clamp<std::int64_t>(r + count - 1, 0, t.LastRow());

    // n and N after * or #: the word again, as a motion.
    if ((cmd == CommandId::NextMatch || cmd == CommandId::PrevMatch) && !s.searchWord.empty()) {
        return extraMotion(s, c, t, p, cmd, MotionType::Exclusive, count, typed);
    }
    if (row->kind == CommandKind::Motion && cmd != CommandId::Motion && cmd != CommandId::PageUp &&
        cmd != CommandId::PageDown && cmd != CommandId::GotoPrefix) {
        return extraMotion(s, c, t, p, cmd, row->type, count, typed);
    }
    if (row->kind == CommandKind::Motion) {
        MotionName motion = row->motion;
        if (cmd == CommandId::PageUp || cmd == CommandId::PageDown) {
            // The half page is doubled, so a page is always an even number of rows. The product
            // has its own ceiling.
            count = std::min(count * vimPageRows(port) * 2, kMaxPageCount);
        } else if ((motion == MotionName::HalfUp || motion == MotionName::HalfDown) && !typed) {
            count = vimPageRows(port);
        }
        const bool vertical = motion == MotionName::Up || motion == MotionName::Down ||
                              motion == MotionName::HalfUp || motion == MotionName::HalfDown;
        Cp q = t.Motion(p, motion, count, typed, s.goal);
        // Jumps to the first or last row can be undone with '' and ``, so the starting place is
        // kept.
        if (motion == MotionName::FirstLine || motion == MotionName::LastLine) {
            s.jumpFrom = p;
            s.hasJump = true;
        }
        // Only vertical motions keep the goal column; after any other the next one starts from the
        // column reached.
        s.goalSet = vertical;
        if (s.pending == Operator::None) {
            s.clearPrefix();
            setVimCursor(s, port, t, t.Normal(q));
            return {true, {}};
        }
        MotionType type = row->type;
        // Changing a word from a non-blank stops at the word's end and leaves the blanks after it,
        // where deleting with the same motion would take them too.
        if (s.pending == Operator::Change && motion == MotionName::WordNext && p < t.Size() &&
            !t.IsBlank(p)) {
            q = t.WordChangeEnd(p, count);
            type = MotionType::Inclusive;
        }
        const Operator op = s.pending;
        s.clearPrefix();
        if (type == MotionType::Linewise) {
            operate(s, c, op, SelectionKind::Line,
                    {t.Selection(SelectionKind::Line, p, t.Normal(q)).front()});
        } else {
            const Cp start = std::min(p, q);
            Cp end = std::max(p, q);
            if (type == MotionType::Inclusive) end = t.Next(end);
            operate(s, c, op, SelectionKind::Character, {{start, end}});
        }
        return {true, {}};
    }

    // i and a after an operator, and the object keys of the visual modes, take an object.
    if ((s.pending != Operator::None && (cmd == CommandId::Insert || cmd == CommandId::Append)) ||
        (s.visual() && (cmd == CommandId::ObjectInner || cmd == CommandId::ObjectAround))) {
        // The object's name is the next key. The operator, if there is one, stays pending, and
        // vimArgument applies it to the object found.
        s.await = Await::Object;
        s.awaitKind = cmd == CommandId::Insert || cmd == CommandId::ObjectInner ? 'i' : 'a';
        return {true, {}};
    }
    // guu, gUU, g~~: the operator's own second key takes rows.
    if ((s.pending == Operator::Lower && cmd == CommandId::Undo) ||
        (s.pending == Operator::ToggleCase && cmd == CommandId::ToggleCase)) {
        cmd = s.pending == Operator::Lower ? CommandId::CaseLower : CommandId::CaseToggle;
    }

    switch (cmd) {
        case CommandId::Delete:
        case CommandId::Change:
        case CommandId::Yank:
        case CommandId::Indent:
        case CommandId::Outdent:
        case CommandId::CaseLower:
        case CommandId::CaseUpper:
        case CommandId::CaseToggle: {
            const Operator op = operatorOf(cmd);
            if (s.visual()) {
                const std::vector<CpSpan> spans = selection(s, t, p);
                const Mode was = s.mode;
                // In a visual mode the rows are already chosen, so the count says how many times
                // they shift. In normal mode it says how many rows.
                if (op == Operator::Indent || op == Operator::Outdent) {
                    const std::int64_t first = t.Row(spans.front().start);
                    // The span's end is one past its last character, so one step back gives the
                    // last row really selected. The maximum covers an empty last span, where that
                    // step would leave the row. Shifting adds no rows, so both numbers hold
                    // through the loop.
                    const std::int64_t last =
                        t.Row(std::max(spans.back().start, t.Prev(spans.back().end)));
                    for (std::int64_t i = 0; i < count; ++i) {
                        vimShiftRows(s, c, first, last, op == Operator::Indent);
                    }
                } else {
                    operate(s, c, op, kindOf(was), spans);
                }
                return done(s);
            }
            // The first press only makes the operator wait. Its count moves aside, so that digits
            // typed before the motion start afresh; effectiveCount multiplies the two. A second
            // press finds the same operator pending and takes whole rows.
            if (s.pending != op) {
                s.pending = op;
                s.operatorCount = s.count;
                s.count = 0;
                return {true, {}};
            }
            operate(s, c, op, SelectionKind::Line,
                    t.Selection(SelectionKind::Line, p, t.RowStart(lastRowOfCount)));
            return done(s);
        }
        case CommandId::Undo:
            // In a visual mode this key makes the selection lower case and undoes nothing.
            if (s.visual()) {
                operate(s, c, Operator::Lower, kindOf(s.mode), selection(s, t, p));
                return done(s);
            }
            [[fallthrough]];
        case CommandId::Redo: {
            s.mode = Mode::Normal;
            if (cmd == CommandId::Undo) {
                (void)port.Undo();
            } else {
                (void)port.Redo();
            }
            // Undo and redo change the text in the port, so neither the old snapshot nor the old
            // position holds. The caret follows the port's selection.
            const Snapshot& now = vimBuffer(s, port);
            setVimCursor(s, port, now, now.Normal(now.Index(port.GetSelection().start())));
            return done(s);
        }
        case CommandId::Write:
            // The state is cleared before the request is returned, so no count or operator is left
            // over when the application has acted.
            done(s);
            return {true, {commands::kCmdSave}};
        case CommandId::ReopenClosedTab:
            done(s);
            return {true, {commands::kCmdReopenClosedTab}};
        case CommandId::FindInFiles:
            done(s);
            return {true, {commands::kCmdFindInFiles}};
        case CommandId::Quit:
            done(s);
            // Closing the only tab means leaving the program.
            return {true, {c.tabs == 1 ? commands::kCmdExit : commands::kCmdCloseTab}};
        case CommandId::WriteQuit:
            done(s);
            // The order matters: the save is requested before the close.
            return {
                true,
                {commands::kCmdSave, c.tabs == 1 ? commands::kCmdExit : commands::kCmdCloseTab}};
        case CommandId::Search:
        case CommandId::SearchBackward:
            // The find bar searches; n and N then follow the direction of / or ?.
            s.searchWord.clear();
            s.searchBackward = cmd == CommandId::SearchBackward;
            s.mode = Mode::Normal;
            done(s);
            return {true, {commands::kCmdFind}};
        case CommandId::NextMatch:
        case CommandId::PrevMatch:
            s.mode = Mode::Normal;
            done(s);
            return {
                true,
                {(cmd == CommandId::NextMatch) != s.searchBackward ? commands::kCmdFindNext
                                                                   : commands::kCmdFindPrevious}};
        case CommandId::RecordMacro:
            if (s.recordingMacro != 0) {
                // The key that ends the recording is not part of it.
                if (!s.macroKeys.empty()) s.macroKeys.pop_back();
                const auto slot = static_cast<std::size_t>(registerSlot(s.recordingMacro));
                // The shared tables get their size at the first use; without it the slot below
                // could lie outside them.
                if (c.reg.Macros.size() < 26) c.reg.Macros.resize(26);
                if (c.reg.Others.size() < kRegisterSlots) c.reg.Others.resize(kRegisterSlots);
                std::vector<MacroKey>& m = c.reg.Macros[slot];
                // The name was stored as typed, and capital letters come before U'a', so this test
                // picks out appending.
                if (s.recordingMacro < U'a') {
                    // "qA" appends to what register a holds, keys or text.
                    if (m.empty()) m = MacroKeysOf(c.reg.Others[slot]);
                    m.insert(m.end(), s.macroKeys.begin(), s.macroKeys.end());
                } else {
                    m = std::move(s.macroKeys);
                }
                // The register holds the keys as text too ("ap pastes them).
                c.reg.Others[slot] = Register{SelectionKind::Character, {MacroText(m)}, {}, {}};
                s.macroKeys.clear();
                s.recordingMacro = 0;
                c.services.ModeChanged();
                return done(s);
            }
            if (s.visual()) return done(s);
            s.await = Await::Record;
            return {true, {}};
        case CommandId::PlayMacro:
            if (s.visual()) return done(s);
            s.await = Await::Play;
            return {true, {}};
        case CommandId::CommandLine:
            // From a visual selection the line begins with its rows; a count gives that many
            // rows from the caret's.
            s.commandLine.clear();
            if (s.visual()) {
                // The selection that '< and '> stand for was stored by rememberVisual after
                // earlier commands, while the mode was still visual, so the mode can be left here.
                s.commandLine = "'<,'>";
                s.mode = Mode::Normal;
                setVimCursor(s, port, t, p);
            } else if (typed) {
                // A count of 3 becomes ".,.+2": the caret's row and two more. A typed 1 is the
                // caret's row alone.
                s.commandLine = count > 1 ? ".,.+" + std::to_string(count - 1) : ".";
            }
            // The count is now part of the text and must not apply a second time.
            s.clearPrefix();
            s.registerName = 0;
            s.await = Await::CommandLine;
            c.services.ModeChanged();
            return {true, {}};
        case CommandId::ReplaceMode:
            if (s.visual()) return done(s);
            s.mode = Mode::Replace;
            s.replaced.clear();
            s.insertCount = std::max<std::int64_t>(count, 1);
            s.insertStart = t.ToUtf16(p);
            setVimCursor(s, port, t, p);
            return done(s);
        case CommandId::SwapEnds:
            if (s.visual()) {
                // The head takes the place of the anchor and the other way round, so the selection
                // stays and the next motion moves its other end.
                const Cp old = s.anchor;
                s.anchor = p;
                setVimCursor(s, port, t, old);
            }
            return done(s);
        case CommandId::Visual:
        case CommandId::VisualLine:
        case CommandId::VisualBlock: {
            const Mode target = visualModeOf(cmd);
            // The same key again leaves the visual mode. A different one changes the shape and
            // keeps the anchor, which is set only on entering from a mode without a selection.
            if (s.mode == target) {
                s.mode = Mode::Normal;
            } else {
                if (!s.visual()) s.anchor = p;
                s.mode = target;
            }
            setVimCursor(s, port, t, p);
            return done(s);
        }
        case CommandId::DeleteChar:
            if (s.visual()) {
                vimOperate(s, c, Operator::Delete, kindOf(s.mode), selection(s, t, p));
            } else {
                const Cp x = t.Motion(p, MotionName::Right, count, true, 0);
                vimOperate(s, c, Operator::Delete, SelectionKind::Character, {{p, x}});
            }
            return done(s);
        case CommandId::DeletePrev: {
            const Cp x = t.Motion(p, MotionName::Left, count, true, 0);
            vimOperate(s, c, Operator::Delete, SelectionKind::Character, {{x, p}});
            return done(s);
        }
        case CommandId::DeleteEnd:
        case CommandId::ChangeEnd: {
            const Operator op = cmd == CommandId::DeleteEnd ? Operator::Delete : Operator::Change;
            const Cp end = t.RowEnd(lastRowOfCount);
            // The minimum keeps the span from running backwards. With a count it reaches to the
            // end of a later row: a count of 2 also takes the whole next row.
            vimOperate(s, c, op, SelectionKind::Character, {{std::min(p, end), end}});
            return done(s);
        }
        case CommandId::Substitute: {
            const Cp x = t.Motion(p, MotionName::Right, count, true, 0);
            vimOperate(s, c, Operator::Change, SelectionKind::Character, {{p, x}});
            return done(s);
        }
        case CommandId::YankLine:
            vimOperate(s, c, Operator::Yank, SelectionKind::Line,
                       t.Selection(SelectionKind::Line, p, t.RowStart(lastRowOfCount)));
            s.clearPrefix();
            return {true, {}};
        case CommandId::Insert:
            enterInsert(s, port, t, p, count);
            return done(s);
        case CommandId::Append:
            // Steps past the character under the caret but not over the row's end, so on an empty
            // row the caret stays where it is.
            enterInsert(s, port, t, std::min(t.Next(p), rowEnd), count);
            return done(s);
        case CommandId::InsertFirst:
            enterInsert(s, port, t, t.First(rowStart, rowEnd), count);
            return done(s);
        case CommandId::AppendEnd:
            enterInsert(s, port, t, rowEnd, count);
            return done(s);
        case CommandId::OpenBelow:
        case CommandId::OpenAbove: {
            const Cp at = cmd == CommandId::OpenBelow ? rowEnd : rowStart;
            vimReplace(s, port, {at, at}, U"\n");
            const Snapshot& now = vimBuffer(s, port);
            // Below, the new row begins after the inserted break; above, the break pushes the old
            // row down and the position itself becomes the new empty row. The final true makes a
            // count repeat the typed text as rows.
            enterInsert(s, port, now, cmd == CommandId::OpenBelow ? at + 1 : at, count, true);
            return done(s);
        }
        case CommandId::PasteAfter:
        case CommandId::PasteBefore: {
            const char32_t name = s.registerName;
            s.registerName = 0;
            if (name == 0 || name == U'"') {
                vimPaste(s, c, p, cmd == CommandId::PasteAfter, count);
                return done(s);
            }
            Register source;
            if (!vimReadRegister(c, name, source)) return fail(s);
            // The unnamed register lends its place to the named one for the put; over a
            // selection it then holds what the put replaced, as Vim's does.
            Register unnamed;
            unnamed.Mode = c.reg.Mode;
            unnamed.Rows = std::move(c.reg.Rows);
            c.reg.Mode = source.Mode;
            c.reg.Rows = std::move(source.Rows);
            const bool overSelection = s.visual();
            vimPaste(s, c, p, cmd == CommandId::PasteAfter, count);
            if (!overSelection) {
                c.reg.Mode = unnamed.Mode;
                c.reg.Rows = std::move(unnamed.Rows);
            }
            return done(s);
        }
        case CommandId::SelectRegister:
            s.await = Await::Register;
            return {true, {}};
        case CommandId::SetMark:
            s.await = Await::Mark;
            return {true, {}};
        case CommandId::JumpMarkLine:
        case CommandId::JumpMark:
            s.await = Await::Jump;
            s.awaitKind = cmd == CommandId::JumpMarkLine ? '\'' : '`';
            return {true, {}};
        case CommandId::BlockInsert:
        case CommandId::BlockAppend: {
            if (s.mode == Mode::VisualBlock) {
                const std::vector<CpSpan> spans = selection(s, t, p);
                // The left edge of the block's first row, or its end for appending. The record
                // keeps the last row and the column, which finishVimBlockInsert gets when insert
                // mode ends. Outside block mode nothing is inserted.
                const Cp x =
                    cmd == CommandId::BlockInsert ? spans.front().start : spans.front().end;
                s.blockInsert = BlockInsert{t.ToUtf16(x), t.Row(spans.back().start), t.Column(x)};
                enterInsert(s, port, t, x);
            }
            return done(s);
        }
        case CommandId::ReplaceChar:
            s.await = Await::Replace;
            return {true, {}};
        case CommandId::ToggleCase:
            if (s.visual()) {
                operate(s, c, Operator::ToggleCase, kindOf(s.mode), selection(s, t, p));
                return done(s);
            }
            if (p < rowEnd) {
                const Cp end = t.Motion(p, MotionName::Right, count, true, 0);
                // The caret goes to the end of the changed stretch, so pressing the key again
                // carries on with the next characters.
                vimCase(s, c, {p, end}, Operator::ToggleCase, end);
            }
            return done(s);
        case CommandId::VisualUpper:
            if (s.visual()) operate(s, c, Operator::Upper, kindOf(s.mode), selection(s, t, p));
            return done(s);
        case CommandId::Join:
        case CommandId::JoinRaw: {
            const bool spaces = cmd == CommandId::Join;
            if (s.visual()) {
                const std::vector<CpSpan> spans = selection(s, t, p);
                const std::int64_t first = t.Row(spans.front().start);
                const std::int64_t last =
                    t.Row(std::max(spans.back().start, t.Prev(spans.back().end)));
                s.mode = Mode::Normal;
                // When nothing could be joined, no edit has placed the caret, and the selection
                // still shown must be collapsed here.
                if (!vimJoin(s, c, first, last - first + 1, spaces)) setVimCursor(s, port, t, p);
                return done(s);
            }
            if (!vimJoin(s, c, r, count, spaces)) return fail(s);
            return done(s);
        }
        case CommandId::Increment:
        case CommandId::Decrement: {
            const std::int64_t delta = cmd == CommandId::Increment ? count : -count;
            const std::optional<NumberEdit> edit = addToNumber(t, p, delta);
            if (!edit) return fail(s);
            vimReplace(s, port, edit->span, edit->text);
            const Snapshot& now = vimBuffer(s, port);
            // Puts the caret on the last digit by the new length: "9" at position 4 becomes "10"
            // and the caret stands at 5.
            setVimCursor(s, port, now,
                         edit->span.start + static_cast<std::int64_t>(edit->text.size()) - 1);
            return done(s);
        }
        case CommandId::InsertAgain: {
            const Cp x = s.hasLastInsert ? t.Index(s.lastInsert) : p;
            enterInsert(s, port, t, x, count);
            return done(s);
        }
        case CommandId::Reselect:
            // Mode::Normal means that no selection has been stored yet. The stored ends are
            // clamped, since the text may have become shorter, and the mode is set first so that
            // the range is shown.
            if (s.lastVisualMode != Mode::Normal) {
                s.mode = s.lastVisualMode;
                s.anchor = t.Clamp(s.lastVisualAnchor);
                setVimCursor(s, port, t, s.lastVisualHead);
            }
            return done(s);
        default:
            break;
    }
    return {};
}

}  // namespace

namespace {

/// After a step of a change being recorded: when the change is complete (no operator, prefix
/// or argument pending, back in normal mode), it becomes the one "." repeats if it changed
/// the text or typed in insert mode.
void noteStep(VimState& s, Context& c, CommandId cmd, bool endedInsert) {
    if (!s.recording) return;
    // The change is still under way, for example d waiting for its motion or an insert not yet
    // ended. The recording goes on and later keys add their steps.
    if (s.pending != Operator::None || s.gotoPending || s.await != Await::None ||
        s.mode != Mode::Normal) {
        return;
    }
    s.recording = false;
    if (cmd == CommandId::Undo || cmd == CommandId::Redo || cmd == CommandId::Repeat) return;
    // With the same revision nothing was changed, as after a motion or a yank, and "." keeps its
    // earlier change. An ended insert counts even then.
    if (c.port.Revision() == s.recordRevision && !endedInsert) return;
    s.lastChange = std::move(s.steps);
    s.lastChangeCount = s.changeCount;
    s.lastInserted = endedInsert ? s.typedText : std::u32string();
    s.steps.clear();
}

void startStep(VimState& s, Context& c, ChangeStep step) {
    // Steps run by "." must not be recorded as a new change, which would overwrite the one being
    // repeated.
    if (s.replaying) return;
    if (!s.recording && s.mode == Mode::Normal) {
        // The first command in normal mode opens a recording. The revision of that moment lets
        // noteStep tell whether the text changed.
        s.recording = true;
        s.steps.clear();
        s.recordRevision = c.port.Revision();
    }
    // Keys in insert and replace mode are not kept as steps; the typed text is stored as a whole
    // by noteStep, and repeatChange ends the mode itself.
    if (s.recording && s.mode != Mode::Insert && s.mode != Mode::Replace) {
        s.steps.push_back(std::move(step));
    }
}

// Called after commands and arguments, so when a command leaves the visual mode the last state
// before it is what remains.
void rememberVisual(VimState& s) {
    if (!s.visual()) return;
    s.lastVisualMode = s.mode;
    s.lastVisualAnchor = s.anchor;
    s.lastVisualHead = s.head;
}

/// ".": the steps of the last change again, the new count replacing the old, then the text
/// its insert typed.
Outcome repeatChange(VimState& s, Context& c) {
    const std::int64_t count = s.count;
    s.clearPrefix();
    if (s.lastChange.empty()) return {true, {}};
    // Walks a copy, so the commands run from the loop cannot change the list under it.
    const std::vector<ChangeStep> steps = s.lastChange;
    s.replaying = true;
    bool first = true;
    for (const ChangeStep& step : steps) {
        // A step without an id is the key that answered a waiting command, such as the character
        // of f or the name of a register.
        if (step.id.empty()) {
            vimArgument(s, c, step.arg, step.arg);
            continue;
        }
        // A new count goes to the first command and wipes the counts of the others: d2w repeated
        // with 3 gives the operator 3 and the motion none, so three words. Without a new count the
        // steps use the ones stored with them.
        s.count = count > 0 ? (first ? count : 0) : std::stoll(step.arg.empty() ? "0" : step.arg);
        first = false;
        vimCommand(s, c, step.id);
    }
    if (s.mode == Mode::Replace) {
        for (const char32_t ch : s.lastInserted) {
            std::string one;
            text::AppendUtf8(one, ch);
            vimReplaceKey(s, c, ch == U'\n' ? "Enter" : one, one);
        }
        vimCommand(s, c, "normal");
    }
    if (s.mode == Mode::Insert) {
        const Snapshot& t = vimBuffer(s, c.port);
        const Cp at = t.Index(c.port.GetSelection().start());
        // One copy of the typed text goes in and the caret is put after it. The normal command
        // then reads it back as the typed text and makes the copies for the count.
        vimReplace(s, c.port, {at, at}, s.lastInserted);
        const Snapshot& now = vimBuffer(s, c.port);
        const U16 end = now.ToUtf16(at + static_cast<std::int64_t>(s.lastInserted.size()));
        c.port.Select(end.get(), end.get());
        vimCommand(s, c, "normal");
    }
    s.clearPrefix();
    s.replaying = false;
    return {true, {}};
}

}  // namespace

Outcome vimCommand(VimState& s, Context& c, std::string_view id) {
    const CommandRow* row = FindCommand(id);
    if (!row) return {};
    // Handled before startStep, so the repeat itself is not recorded. The group makes all the
    // repeated steps one undo.
    if (row->command == CommandId::Repeat && s.mode == Mode::Normal && !s.replaying) {
        port::UndoGroup group(c.port);
        return repeatChange(s, c);
    }
    // Taken before the command runs: together with the mode afterwards it shows that an insert has
    // just ended.
    const bool inInsert = s.mode == Mode::Insert || s.mode == Mode::Replace;
    // The count is kept with the step (ChangeStep::arg of a command).
    startStep(s, c, {std::string(row->id), s.count > 0 ? std::to_string(s.count) : std::string()});
    Outcome o = runCommand(s, c, row);
    rememberVisual(s);
    noteStep(s, c, row->command, inInsert && s.mode == Mode::Normal);
    return o;
}

// True means the key was used up as an argument; on false the caller treats it as an ordinary key.
// While text is being typed, only the register key of insert mode waits for an argument.
bool vimArgument(VimState& s, Context& c, std::string_view stroke, std::string_view typed) {
    if ((s.mode == Mode::Insert || s.mode == Mode::Replace) && s.await != Await::InsertRegister) {
        return false;
    }
    if (s.await == Await::CommandLine) {
        if (stroke.empty() && typed.empty()) return true;
        // A command line is no change "." repeats; what it runs records its own.
        s.recording = false;
        s.steps.clear();
        if (stroke == "Esc" || stroke == "Ctrl+[" || stroke == "Ctrl+C") {
            s.await = Await::None;
            s.commandLine.clear();
        } else if (stroke == "Enter") {
            s.await = Await::None;
            // The line is moved out and the wait ended before it runs, so the command starts from
            // a clean state. This function returns a bool, so requests for the application are
            // left in s.requests.
            const std::string line = std::move(s.commandLine);
            s.commandLine.clear();
            Outcome o = vimExCommand(s, c, line);
            s.requests.insert(s.requests.end(), o.commands.begin(), o.commands.end());
        } else if (stroke == "Backspace" || stroke == "Ctrl+H") {
            if (s.commandLine.empty()) {
                s.await = Await::None;
            } else {
                // Back over one whole UTF-8 character.
                std::size_t n = s.commandLine.size() - 1;
                while (n > 0 && (static_cast<unsigned char>(s.commandLine[n]) & 0xC0) == 0x80) --n;
                s.commandLine.resize(n);
            }
        } else if (stroke == "Tab") {
            s.commandLine += '\t';
        } else if (stroke == "Space") {
            s.commandLine += ' ';
        } else {
            s.commandLine += typed;
        }
        c.services.ModeChanged();
        return true;
    }
    if (s.gotoPending && s.await == Await::None) {
        // The second key after the goto prefix.
        constexpr struct {
            std::string_view stroke;
            std::string_view id;
        } kSecond[] = {
            {"U", "case-lower"},    {"Shift+U", "case-upper"},
            {"~", "case-toggle"},   {"Shift+J", "join-raw"},
            {"I", "insert-again"},  {"V", "reselect"},
            {"E", "word-end-back"}, {"Shift+E", "big-word-end-back"},
        };
        for (const auto& k : kSecond) {
            if (k.stroke == stroke) {
                s.gotoPending = false;
                vimCommand(s, c, k.id);
                return true;
            }
        }
        // Not one of the second keys listed here; the key goes its normal way and may still follow
        // the prefix in runCommand.
        return false;
    }
    // Running the operator's command again while it is pending takes whole rows, as for the other
    // doubled operators.
    if (s.pending == Operator::Upper && s.await == Await::None && stroke == "Shift+U") {
        vimCommand(s, c, "case-upper");  // gUU
        return true;
    }
    if (s.await == Await::None) return false;
    if (stroke.empty() && typed.empty()) return true;  // a modifier alone: keep waiting
    const char32_t ch = firstCodePoint(typed);
    if (ch == 0 || stroke == "Esc" || stroke == "Ctrl+[" || stroke == "Ctrl+C") {
        fail(s);
        return true;
    }
    if (s.await == Await::InsertRegister) {
        // Ctrl+R in insert mode: the register's text typed at the caret.
        s.await = Await::None;
        Register source;
        if (!vimReadRegister(c, ch, source)) return true;
        std::u32string text;
        for (std::size_t i = 0; i < source.Rows.size(); ++i) {
            if (i > 0) text += U"\n";
            text += source.Rows[i];
        }
        // A register of whole rows ends with a break of its own; the loop above puts breaks only
        // between rows.
        if (source.Mode == SelectionKind::Line) text += U"\n";
        const Snapshot& t = vimBuffer(s, c.port);
        const port::Selection sel = c.port.GetSelection();
        const Cp a = t.Index(sel.start());
        vimReplace(s, c.port, {a, t.Index(sel.end())}, text);
        const U16 end = vimBuffer(s, c.port).ToUtf16(a + static_cast<std::int64_t>(text.size()));
        c.port.Select(end.get(), end.get());
        return true;
    }
    if (s.await == Await::Record || s.await == Await::Play) {
        // q{a-z} begins recording ("A"–"Z" append); @{a-z} plays, @@ the last played again.
        const bool record = s.await == Await::Record;
        s.await = Await::None;
        // q and @ are no change "." repeats; the commands a macro plays record their own.
        s.recording = false;
        s.steps.clear();
        char32_t name = ch;
        if (!record && name == U'@') name = s.lastMacro;
        const int slot = registerSlot(name);
        // Macros live in the 26 letter slots, so digits and other registers are refused.
        if (slot < 0 || slot >= 26 || (name >= U'0' && name <= U'9')) {
            fail(s);
            return true;
        }
        if (record) {
            // The name keeps its case, since the end of the recording tells from it whether to
            // append.
            s.recordingMacro = name;
            s.macroKeys.clear();
            s.clearPrefix();
            s.registerName = 0;
            c.services.ModeChanged();
            return true;
        }
        // The count is read before clearPrefix drops it. Nothing is played here: the name and the
        // count are left in the state.
        s.playCount = effectiveCount(s);
        s.clearPrefix();
        s.registerName = 0;
        // A capital letter names the same macro when playing, so Q becomes q.
        s.lastMacro = name >= U'A' && name <= U'Z' ? name - U'A' + U'a' : name;
        s.playMacro = s.lastMacro;
        return true;
    }
    if (s.await == Await::Register) {
        s.await = Await::None;
        const bool known =
            ch == U'"' || ch == U'_' || ch == U'+' || ch == U'*' || registerSlot(ch) >= 0;
        if (!known) {
            fail(s);
            return true;
        }
        // Recorded as an argument, so that "." picks the same register again. Refused names return
        // before this and leave no step.
        startStep(s, c, {std::string(), std::string(typed)});
        s.registerName = ch;
        return true;
    }
    if (s.await == Await::Mark) {
        s.await = Await::None;
        if (ch >= U'a' && ch <= U'z') {
            const Snapshot& t = vimBuffer(s, c.port);
            const Cp at = vimPosition(s, c.port, t);
            const auto k = static_cast<std::size_t>(ch - U'a');
            // A mark is kept as a row and a column in characters. Other keys are used up without
            // setting anything, and setting a mark is no change to repeat.
            s.markRows[k] = t.Row(at);
            s.markCols[k] = at - t.RowStart(t.Row(at));
        }
        s.clearPrefix();
        s.recording = false;
        return true;
    }
    startStep(s, c, {std::string(), std::string(typed)});
    port::UndoGroup group(c.port);
    // The wait is copied and ended before the command is finished, since noteStep takes a change
    // as complete only when nothing is awaited.
    const Await what = s.await;
    const char kind = s.awaitKind;
    s.await = Await::None;
    s.awaitKind = 0;
    const Snapshot& t = vimBuffer(s, c.port);
    const Cp p = vimPosition(s, c.port, t);
    const std::int64_t count = effectiveCount(s);
    switch (what) {
        case Await::Find: {
            // Stored before the search, so the repeat keys know the character even if it was not
            // found this time.
            s.findKind = kind;
            s.findChar = std::string(typed);
            const std::optional<Cp> q = findInRow(t, p, kind, ch, count, false);
            if (!q) {
                fail(s);
                break;
            }
            land(s, c, t, p, *q,
                 kind == 'f' || kind == 't' ? MotionType::Inclusive : MotionType::Exclusive, false);
            break;
        }
        case Await::Replace: {
            const Cp re = t.RowEnd(t.Row(p));
            Cp end = p;
            std::int64_t n = 0;
            while (n < count && end < re) {
                end = t.Next(end);
                ++n;
            }
            // Replacing needs the full count of characters in this row: a count of 3 with two left
            // fails, and the text stays as it was.
            if (n < count || p >= re) {
                fail(s);
                break;
            }
            std::u32string with;
            with.assign(static_cast<std::size_t>(count), ch);
            vimReplace(s, c.port, {p, end}, with);
            const Snapshot& now = vimBuffer(s, c.port);
            setVimCursor(s, c.port, now, p + count - 1);
            s.clearPrefix();
            break;
        }
        case Await::Object: {
            const std::optional<ObjectSpan> obj = textObject(t, p, ch, kind == 'a', count);
            // An empty object, such as the inside of "()", is of use only to a change, which can
            // start typing there.
            if (!obj || (obj->span.empty() && !obj->linewise && s.pending != Operator::Change)) {
                fail(s);
                break;
            }
            if (s.visual()) {
                if (obj->linewise && s.mode == Mode::Visual) s.mode = Mode::VisualLine;
                s.anchor = obj->span.start;
                s.clearPrefix();
                // The head stands on the last character of the object, one before its end; an
                // empty object leaves it on the start.
                setVimCursor(
                    s, c.port, t,
                    obj->span.end > obj->span.start ? t.Prev(obj->span.end) : obj->span.start);
                break;
            }
            const Operator op = s.pending;
            s.clearPrefix();
            if (obj->linewise) {
                const Cp last = obj->span.end > obj->span.start ? obj->span.end - 1 : obj->span.end;
                operate(s, c, op, SelectionKind::Line,
                        {t.Selection(SelectionKind::Line, obj->span.start, last).front()});
            } else {
                operate(s, c, op, SelectionKind::Character, {obj->span});
            }
            break;
        }
        case Await::Jump: {
            // 'a and `a: to the mark's row (first non-blank, whole rows for an operator) or
            // to the mark itself; '' and `` to where the last jump left from.
            std::optional<Cp> to;
            if (ch == U'\'' || ch == U'`') {
                if (s.hasJump) to = t.Clamp(s.jumpFrom);
            } else if (ch >= U'a' && ch <= U'z' &&
                       s.markRows[static_cast<std::size_t>(ch - U'a')] >= 0) {
                const auto k = static_cast<std::size_t>(ch - U'a');
                // A stored mark may lie beyond the present text. With a mark in row 9 and 5 rows
                // left it goes to the last row, and the column stops at the row's end.
                const std::int64_t row = std::min(s.markRows[k], t.LastRow());
                to = t.Normal(std::min(t.RowStart(row) + s.markCols[k], t.RowEnd(row)));
            }
            if (!to) {
                fail(s);
                break;
            }
            // Set after the target was read, so repeating '' or `` goes back and forth between two
            // places.
            s.jumpFrom = p;
            s.hasJump = true;
            if (kind == '\'') {
                const std::int64_t row = t.Row(*to);
                land(s, c, t, p, t.First(t.RowStart(row), t.RowEnd(row)), MotionType::Linewise,
                     false);
            } else {
                land(s, c, t, p, *to, MotionType::Exclusive, false);
            }
            break;
        }
        default:
            break;
    }
    rememberVisual(s);
    // The key has no command of its own; Normal stands in, as it is not among the commands
    // noteStep refuses.
    noteStep(s, c, CommandId::Normal, false);
    return true;
}

}  // namespace tamsor::vim
