// Everything the Vim mode changes in the text: replacing spans through the port (patching the
// snapshot with the same edit), the operators, the register, block inserts and puts.
#include "vim/engine.h"

#include <algorithm>

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::vim {
namespace {

// The snapshot ends a row with \n and the control with a lone \r, so a break stays one unit on
// both sides. vimReplaceRows relies on this when it counts the \r in its joined text as the rows
// added.
std::u16string toControl(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c == U'\n') {
            out.push_back(u'\r');
        } else {
            text::AppendUtf16(out, c);
        }
    }
    return out;
}

// A zero or negative `times` gives an empty text. The clamp keeps a negative value from turning
// into a huge size_t in the reserve.
std::u32string repeat(std::u32string_view text, std::int64_t times) {
    std::u32string out;
    out.reserve(text.size() * static_cast<std::size_t>(std::max<std::int64_t>(times, 0)));
    for (std::int64_t i = 0; i < times; ++i) out += text;
    return out;
}

// The length the text would have as UTF-8, without building it; vimPaste measures the register
// with it against kPasteLimit.
std::int64_t utf8Length(std::u32string_view text) {
    std::int64_t bytes = 0;
    for (const char32_t c : text) bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    return bytes;
}

// One entry in Rows per span, read from `t`, so it has to run before the edit removes the text. A
// Line span loses its final break and keeps the inner ones: "a\nb\n" is stored as the single entry
// "a\nb", and Mode alone says that a break belongs after it.
void fill(Register& reg, const Snapshot& t, SelectionKind kind, const std::vector<CpSpan>& spans) {
    reg.Mode = kind;
    reg.Rows.clear();
    for (const CpSpan& span : spans) {
        std::u32string row = t.Slice(span.start, span.end);
        if (kind == SelectionKind::Line && !row.empty() && row.back() == U'\n') row.pop_back();
        reg.Rows.push_back(std::move(row));
    }
}

constexpr std::size_t kSlots = kRegisterSlots;

// Copies Mode and Rows and leaves the target's other fields as they are. That matters for c.reg,
// which also holds Others and Macros: a put or yank must not disturb them.
void setUnnamed(Register& reg, const Register& from) {
    reg.Mode = from.Mode;
    reg.Rows = from.Rows;
}

/// Appends to a named register ("A" after "a"): whole rows if either is.
void appendRegister(Register& to, const Register& more) {
    if (to.Rows.empty()) {
        setUnnamed(to, more);
        return;
    }
    std::u32string a;
    std::u32string b;
    // Flattens both sides to one text, so a block's separate rows become rows joined by breaks and
    // its column shape is gone after an append.
    for (std::size_t i = 0; i < to.Rows.size(); ++i) a += (i > 0 ? U"\n" : U"") + to.Rows[i];
    for (std::size_t i = 0; i < more.Rows.size(); ++i) b += (i > 0 ? U"\n" : U"") + more.Rows[i];
    // Line "x" with Character "y" appended gives Line "x\ny"; Character "x" with Character "y"
    // gives "xy".
    if (to.Mode == SelectionKind::Line || more.Mode == SelectionKind::Line) {
        to.Mode = SelectionKind::Line;
        to.Rows = {a + U"\n" + b};
    } else {
        to.Mode = SelectionKind::Character;
        to.Rows = {a + b};
    }
}

/// The register as the clipboard holds text: CR LF line breaks, whole rows ending with one.
std::u16string clipboardText(const Register& reg) {
    std::u16string out;
    for (std::size_t i = 0; i < reg.Rows.size(); ++i) {
        if (i > 0) out += u"\r\n";
        for (const char32_t ch : reg.Rows[i]) {
            if (ch == U'\n') {
                out += u"\r\n";
            } else {
                text::AppendUtf16(out, ch);
            }
        }
    }
    // The closing break is what lets vimReadRegister take the text back as whole rows.
    if (reg.Mode == SelectionKind::Line) out += u"\r\n";
    return out;
}

SelectionKind kindOf(Mode mode) {
    if (mode == Mode::VisualLine) return SelectionKind::Line;
    if (mode == Mode::VisualBlock) return SelectionKind::Block;
    return SelectionKind::Character;
}

}  // namespace

// Letters take slots 0 to 25 whatever their case, digits 26 to 35 and - slot 36, so '3' gives 29.
// The caller must look at the case itself to tell an append from a store. Anything else, 0 (no
// name) included, gives -1.
int registerSlot(char32_t name) {
    if (name >= U'a' && name <= U'z') return static_cast<int>(name - U'a');
    if (name >= U'A' && name <= U'Z') return static_cast<int>(name - U'A');
    if (name >= U'0' && name <= U'9') return 26 + static_cast<int>(name - U'0');
    if (name == U'-') return 36;
    return -1;
}

/// What a delete, change or yank took, into the register the user named (and the unnamed
/// one), or as Vim keeps it without a name: a yank in "0, a delete of rows or across rows
/// in "1 (the older ones shifting to "2 … "9), a smaller one in "-.
void vimStore(VimState& s, Context& c, Operator op, const Snapshot& t, SelectionKind kind,
              const std::vector<CpSpan>& spans) {
    Register taken;
    fill(taken, t, kind, spans);
    const char32_t name = s.registerName;
    // Cleared before the first return, so a name serves one command, the discarding "_ included.
    s.registerName = 0;
    if (name == U'_') return;
    std::vector<Register>& others = c.reg.Others;
    // Others may still be empty at the first store; every index below counts on this resize.
    if (others.size() < kSlots) others.resize(kSlots);
    const int slot = registerSlot(name);
    if (name >= U'A' && name <= U'Z') {
        appendRegister(others[static_cast<std::size_t>(slot)], taken);
        // The unnamed register gets the whole accumulated text, not just the part added now.
        setUnnamed(c.reg, others[static_cast<std::size_t>(slot)]);
        if (static_cast<std::size_t>(slot) < c.reg.Macros.size()) {
            c.reg.Macros[static_cast<std::size_t>(slot)].clear();
        }
        return;
    }
    // Digits and - given by name come here too: they are overwritten directly, without the
    // shifting done further down.
    if (slot >= 0) {
        setUnnamed(others[static_cast<std::size_t>(slot)], taken);
        setUnnamed(c.reg, taken);
        // A letter's register is its macro too: the text now stands for the keys.
        if (static_cast<std::size_t>(slot) < c.reg.Macros.size()) {
            c.reg.Macros[static_cast<std::size_t>(slot)].clear();
        }
        return;
    }
    // Reached with no name, with + or *, or with a name that has no slot. The unnamed register is
    // set before the clipboard is tried, so the text is kept there whatever SetClipboard returns.
    setUnnamed(c.reg, taken);
    if (name == U'+' || name == U'*') {
        (void)c.services.SetClipboard(clipboardText(taken));
        return;
    }
    // A delete counts as one of rows if it is linewise or a block, has several entries, or holds a
    // break inside its text. Deleting "ab" goes to "-, deleting "a\nb" goes to "1.
    bool rows = kind != SelectionKind::Character || taken.Rows.size() > 1;
    for (const std::u32string& row : taken.Rows)
        rows = rows || row.find(U'\n') != std::u32string::npos;
    if (op == Operator::Yank) {
        setUnnamed(others[static_cast<std::size_t>(registerSlot(U'0'))], taken);
    } else if (rows) {
        // Runs from 9 down to 2 so that each register is copied on before it is overwritten; going
        // upward would spread "1 over all of them. The old "9 drops out.
        for (char32_t n = U'9'; n > U'1'; --n) {
            setUnnamed(others[static_cast<std::size_t>(registerSlot(n))],
                       others[static_cast<std::size_t>(registerSlot(n - 1))]);
        }
        setUnnamed(others[static_cast<std::size_t>(registerSlot(U'1'))], taken);
    } else {
        setUnnamed(others[static_cast<std::size_t>(registerSlot(U'-'))], taken);
    }
}

// Fills `out` with Mode and Rows and returns whether there is anything to put. The clipboard has
// no kind of its own, so its kind is worked out from the text.
bool vimReadRegister(Context& c, char32_t name, Register& out) {
    if (name == 0 || name == U'"') {
        setUnnamed(out, c.reg);
        return !out.Rows.empty();
    }
    if (name == U'+' || name == U'*') {
        const std::optional<port::ClipboardText> clip = c.services.GetClipboard();
        if (!clip || clip->text.empty()) return false;
        std::u32string cps;
        for (std::size_t i = 0; i < clip->text.size();) {
            const text::Decoded d = text::DecodeUtf16(clip->text, i);
            i += d.len;
            if (d.cp == U'\r') {
                // CR LF and a lone CR both become one \n; a lone LF passes through the other
                // branch unchanged.
                if (i < clip->text.size() && clip->text[i] == u'\n') ++i;
                cps.push_back(U'\n');
            } else {
                cps.push_back(d.cp);
            }
        }
        out.Mode = SelectionKind::Character;
        // A final break means whole rows: "ab\r\n" becomes Line with "ab", while "ab" is
        // Character. A block sent to the clipboard therefore comes back as Character text with
        // breaks in it.
        if (cps.back() == U'\n') {
            cps.pop_back();
            out.Mode = SelectionKind::Line;
        }
        out.Rows = {cps};
        return true;
    }
    const int slot = registerSlot(name);
    // Others has no slots until the first vimStore has sized it, so a valid name can still be out
    // of range here.
    if (slot < 0 || static_cast<std::size_t>(slot) >= c.reg.Others.size()) return false;
    setUnnamed(out, c.reg.Others[static_cast<std::size_t>(slot)]);
    return !out.Rows.empty();
}

void vimMoveMarks(VimState& s, const Snapshot& before, Cp start, Cp end, std::u32string_view with) {
    vimMoveMarkRows(s, before, start, end,
                    static_cast<std::int64_t>(std::count(with.begin(), with.end(), U'\n')));
}

void vimMoveMarkRows(VimState& s, const Snapshot& before, Cp start, Cp end, std::int64_t added) {
    const std::int64_t first = before.Row(start);
    const std::int64_t last = before.Row(end);
    for (std::int64_t& row : s.markRows) {
        if (row < first || row < 0) continue;
        if (row > last) {
            // Rows below the edit shift by the net change. Deleting rows 2 and 3 spans from row 2
            // to the start of row 4, so `last - first` is 2 and a mark on row 6 moves to 4.
            row += added - (last - first);
            continue;
        }
        // A row the edit took whole, its line break included (the last row: the one before).
        const Cp rowStart = before.RowStart(row);
        const Cp rowEnd = before.RowEnd(row);
        // The second case is the text's last row, which has no break after it: its deletion starts
        // at the break before it, hence `start < rowStart`.
        const bool whole =
            rowStart >= start &&
            (rowEnd < end || (rowEnd == before.Size() && rowEnd <= end && start < rowStart));
        if (whole) {
            // A mark on the first row stays if the edit starts further along that row. If it
            // starts at the row's beginning, the row is pushed down: inserting "x\n" there moves a
            // mark on row 5 to 6.
            row = -1;
        } else if (row > first || start == rowStart) {
            // The rest of the row comes after the inserted text.
            row = first + added;
        }
    }
}

// The UndoGroup lives until `edit` returns, so every port edit made inside falls within that one
// group.
void vimEditGroup(port::TextPort& port, const std::function<void()>& edit) {
    port::UndoGroup group(port);
    edit();
}

void vimReplace(VimState& s, port::TextPort& port, CpSpan span, std::u32string_view with) {
    vimBuffer(s, port);  // the patch below must apply to the text as it is now
    Snapshot& t = *s.text;
    const Cp start = t.Clamp(span.start);
    // A reversed span becomes an empty one at `start`, which makes the call a plain insertion.
    const Cp end = std::max(start, t.Clamp(span.end));
    // The order matters: the UTF-16 positions and the marks are worked out from the old text, so
    // both come before the patch. The revision is read last, when port and snapshot hold the same
    // text again.
    port.Replace(t.ToUtf16(start).get(), t.ToUtf16(end).get(), toControl(with));
    vimMoveMarks(s, t, start, end, with);
    t.Patch(start, end, with);
    s.revision = port.Revision();
}

// The edits must be in ascending order and must not overlap, as the text is joined in one forward
// pass. `whole`, if given, must be the control's current text; it saves reading the range through
// the port.
void vimReplaceRows(VimState& s, port::TextPort& port, const std::vector<RowEdit>& edits,
                    const std::u16string* whole) {
    if (edits.empty()) return;
    if (edits.size() == 1) {
        vimReplace(s, port, edits.front().span, edits.front().text);
        return;
    }
    vimBuffer(s, port);  // the patch below must apply to the text as it is now
    Snapshot& t = *s.text;
    // One replacement over the whole range: the unchanged stretches between the edits go back
    // as the control holds them, and the control sees a single edit.
    const Cp start = t.Clamp(edits.front().span.start);
    const Cp end = std::max(start, t.Clamp(edits.back().span.end));
    const port::Pos16 a16 = t.ToUtf16(start).get();
    const port::Pos16 b16 = t.ToUtf16(end).get();
    std::u16string read;
    std::u16string_view source;
    if (whole != nullptr && static_cast<std::size_t>(b16) <= whole->size()) {
        source = std::u16string_view(*whole).substr(static_cast<std::size_t>(a16),
                                                    static_cast<std::size_t>(b16 - a16));
    } else {
        port.Read(a16, b16, read);
        source = read;
    }
    // Sized once: a replacement over the whole text (:%s) is copied no more than it must be.
    std::size_t total = source.size();
    // Two UTF-16 units per code point is the upper bound, reached by surrogate pairs.
    for (const RowEdit& e : edits) total += 2 * e.text.size();
    std::u16string joined;
    joined.reserve(total);
    port::Pos16 previous = a16;
    for (const RowEdit& e : edits) {
        // Copies the stretch since the previous edit, then the new text. With 4..6 becoming "x"
        // and "y" inserted at 10, the range is 4..10 and the result is "x", source units 2 to 5,
        // then "y".
        const port::Pos16 from = t.ToUtf16(t.Clamp(e.span.start)).get();
        joined.append(source.substr(static_cast<std::size_t>(previous - a16),
                                    static_cast<std::size_t>(from - previous)));
        joined += toControl(e.text);
        previous = std::max(from, t.ToUtf16(t.Clamp(e.span.end)).get());
    }
    port.Replace(a16, b16, joined);
    // The count takes in the breaks of the unchanged stretches, to match the old rows of the whole
    // range. Indenting three rows gives 2 breaks against a row difference of 2, so marks below
    // stay put.
    vimMoveMarkRows(s, t, start, end,
                    static_cast<std::int64_t>(std::count(joined.begin(), joined.end(), u'\r')));
    if (joined.size() > static_cast<std::size_t>(t.Size().get()) / 4 + 4096 ||
        joined.find(u'\n') != std::u16string::npos) {
        // As long as a good part of the text: read it again into the snapshot's own memory
        // (a CR LF of the control's text, which a patch cannot follow, goes the same way).
        vimReadSnapshot(s, port);
        return;
    }
    // The patch wants code points with \n breaks, so the joined text, unchanged stretches
    // included, is converted back from the control's form.
    std::u32string with;
    with.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size();) {
        const text::Decoded d = text::DecodeUtf16(joined, i);
        with.push_back(d.cp == U'\r' ? U'\n' : d.cp);
        i += d.len;
    }
    t.Patch(start, end, with);
    s.revision = port.Revision();
}

void vimOperate(VimState& s, Context& c, Operator op, SelectionKind kind,
                const std::vector<CpSpan>& spans) {
    if (spans.empty()) return;
    port::TextPort& port = c.port;
    const Snapshot& t = vimBuffer(s, port);
    Cp a = spans.front().start;

    // Nothing to take: the registers keep their contents and the text is not touched, but a change
    // still enters Insert mode at this spot.
    if (spans.size() == 1 && spans.front().empty() && kind != SelectionKind::Line) {
        if (op == Operator::Change) {
            s.mode = Mode::Insert;
            s.insertStart = t.ToUtf16(t.Clamp(a));
        } else {
            s.mode = Mode::Normal;
        }
        setVimCursor(s, port, t, a);
        return;
    }

    // Must come before the edits, which alter the snapshot the spans point into.
    vimStore(s, c, op, t, kind, spans);
    s.mode = Mode::Normal;
    if (op == Operator::Yank) {
        setVimCursor(s, port, t, t.Normal(a));
        return;
    }
    // Remembers where typing starts, the block's last row and its column, so finishVimBlockInsert
    // can repeat the typed text on the rows below.
    if (op == Operator::Change && kind == SelectionKind::Block && spans.size() > 1) {
        s.blockInsert = BlockInsert{t.ToUtf16(a), t.Row(spans.back().start), t.Column(a)};
    }

    std::vector<RowEdit> edits;
    for (CpSpan span : spans) {
        std::u32string text;
        if (kind == SelectionKind::Line) {
            const bool endsWithBreak = !span.empty() && t.Char(span.end - 1) == U'\n';
            // The last row has no break of its own, so the one before it goes instead. In
            // "ab\ncd", deleting the second row widens 3..5 to 2..5 and leaves "ab" without an
            // empty row after it.
            if (op == Operator::Delete && !endsWithBreak && span.start > 0) span.start -= 1;
            // A change keeps one break, leaving an empty row to type into instead of pulling the
            // next row up.
            if (op == Operator::Change && endsWithBreak) text = U"\n";
            a = span.start;
        }
        if (span.empty() && text.empty()) continue;
        edits.push_back({span, std::move(text)});
    }
    vimReplaceRows(s, port, edits);

    const Snapshot& now = vimBuffer(s, port);
    // The deletion may have shortened the text to before `a`, as when the last rows go.
    a = now.Clamp(a);
    if (op == Operator::Change) {
        s.mode = Mode::Insert;
        s.insertStart = now.ToUtf16(a);
    } else if (kind == SelectionKind::Line) {
        const std::int64_t row = now.Row(a);
        a = now.First(now.RowStart(row), now.RowEnd(row));
    } else {
        a = now.Normal(a);
    }
    setVimCursor(s, port, now, a);
}

// Repeats what was typed between the recorded start and the caret on the block's lower rows. The
// returned position remains valid because all the edits lie below it.
Cp finishVimBlockInsert(VimState& s, port::TextPort& port, Cp caret, const BlockInsert& b) {
    const Snapshot& t = vimBuffer(s, port);
    const Cp start = t.Index(b.startCP);
    const Cp end = t.Clamp(caret);
    // Nothing is repeated if nothing was typed, or if the caret has moved before the start or to
    // another row.
    if (start >= end || t.Row(start) != t.Row(end)) return end;
    const std::u32string typed = t.Slice(start, end);
    if (typed.find(U'\n') != std::u32string::npos) return end;

    std::vector<RowEdit> edits;
    const std::int64_t last = std::min(b.lastRow, t.LastRow());
    for (std::int64_t j = t.Row(start) + 1; j <= last; ++j) {
        const Cp x = t.At(j, b.col);
        // A row that ends before the column gets nothing; no blanks are added to reach it.
        if (x == t.RowEnd(j) && t.Column(x) < b.col) continue;
        edits.push_back({{x, x}, typed});
    }
    // The rows below the caret's row change; the caret's position does not.
    vimReplaceRows(s, port, edits);
    return end;
}

void vimPaste(VimState& s, Context& c, Cp pos, bool after, std::int64_t count) {
    if (c.reg.Rows.empty()) return;
    std::int64_t size = 0;
    for (const std::u32string& row : c.reg.Rows) size += utf8Length(row) + 1;
    // Dividing the limit avoids overflow in size * count. With a limit of 100 and a count of 3 the
    // quotient is 33, so a size of 34 is refused and 33 passes.
    if (size > 0 && count > 0 && kPasteLimit / count < size) {
        c.services.ShowMessage(kPasteTooLarge);
        return;
    }
    // A copy, because vimStore below puts the replaced selection into c.reg while the earlier text
    // still has to be put.
    const Register put = c.reg;
    port::TextPort& port = c.port;

    vimEditGroup(port, [&] {
        Cp p = pos;
        bool overLines = false;
        if (s.visual()) {
            const Snapshot& t = vimBuffer(s, port);
            const std::vector<CpSpan> spans = selection(s, t, p);
            // Taken while the mode is still visual, since both `selection` and `kindOf` depend on
            // it, and before the text is deleted.
            vimStore(s, c, Operator::Delete, t, kindOf(s.mode), spans);
            p = spans.front().start;
            overLines = s.mode == Mode::VisualLine;
            s.mode = Mode::Normal;
            // From the last span to the first, so that a deletion does not move the spans still to
            // be handled.
            for (auto it = spans.rbegin(); it != spans.rend(); ++it) vimReplace(s, port, *it, U"");
            after = false;
            p = vimBuffer(s, port).Clamp(p);
        }
        const Snapshot& t = vimBuffer(s, port);
        Cp landing = p;
        switch (put.Mode) {
            case SelectionKind::Line: {
                std::u32string u = repeat(put.Rows.front() + U"\n", count);
                // Drops the last break so that each branch can add its own where it is needed:
                // "ab" twice is "ab\nab".
                if (!u.empty()) u.pop_back();
                const std::int64_t row = t.Row(p);
                // The selected rows are already gone with their breaks. If they were the last
                // ones, `p` is the end of the text, where a further break would leave an empty
                // row.
                if (overLines) {
                    vimReplace(s, port, {p, p}, p < t.Size() ? u + U"\n" : u);
                } else if (after) {
                    // Inserting at the row's end with the break in front also works on the last
                    // row, which has no break to insert after.
                    const Cp end = t.RowEnd(row);
                    vimReplace(s, port, {end, end}, U"\n" + u);
                    landing = end + 1;
                } else {
                    const Cp start = t.RowStart(row);
                    vimReplace(s, port, {start, start}, u + U"\n");
                    landing = start;
                }
                break;
            }
            case SelectionKind::Block: {
                // One step right, but not over the row's break, so on an empty row the put stays
                // in that row.
                if (after) p = std::min(t.Next(p), t.RowEnd(t.Row(p)));
                const std::int64_t first = t.Row(p);
                const Col column = t.Column(p);
                std::vector<RowEdit> edits;
                std::u32string past;
                for (std::size_t i = 0; i < put.Rows.size(); ++i) {
                    const std::int64_t row = first + static_cast<std::int64_t>(i);
                    const std::u32string text = repeat(put.Rows[i], count);
                    if (row <= t.LastRow()) {
                        const Cp x = t.At(row, column);
                        // Blanks that bring a short row up to the column: a row 2 columns wide and
                        // a put at column 5 need 3.
                        const std::int64_t pad = std::max<std::int64_t>(column - t.Column(x), 0);
                        edits.push_back(
                            {{x, x}, std::u32string(static_cast<std::size_t>(pad), U' ') + text});
                    } else {
                        past += U"\n" +
                                std::u32string(static_cast<std::size_t>(column.get()), U' ') + text;
                    }
                }
                // Rows beyond the text's end are gathered into one insertion, each opening its own
                // row. It comes last, which keeps the edits in the order vimReplaceRows needs.
                if (!past.empty()) edits.push_back({{t.Size(), t.Size()}, past});
                vimReplaceRows(s, port, edits);
                landing = p;
                break;
            }
            case SelectionKind::Character: {
                if (after) p = std::min(t.Next(p), t.RowEnd(t.Row(p)));
                const std::u32string text = repeat(put.Rows.front(), count);
                vimReplace(s, port, {p, p}, text);
                // Text within one row leaves the cursor on its last character: "abc" put at 4
                // lands on 6. Text across rows leaves it at the start. The max covers an empty
                // text, which would land one before `p`.
                landing = text.find(U'\n') != std::u32string::npos
                              ? p
                              : std::max(p + static_cast<std::int64_t>(text.size()) - 1, p);
                break;
            }
        }
        const Snapshot& now = vimBuffer(s, port);
        if (put.Mode == SelectionKind::Line) {
            const std::int64_t row = now.Row(landing);
            landing = now.First(now.RowStart(row), now.RowEnd(row));
        }
        setVimCursor(s, port, now, now.Normal(landing));
    });
}

}  // namespace tamsor::vim

namespace tamsor::vim {

void vimShiftRows(VimState& s, Context& c, std::int64_t first, std::int64_t last, bool right) {
    const Snapshot& t = vimBuffer(s, c.port);
    std::vector<RowEdit> edits;
    for (std::int64_t r = first; r <= std::min(last, t.LastRow()); ++r) {
        const Cp rs = t.RowStart(r);
        const Cp re = t.RowEnd(r);
        if (rs == re) continue;  // an empty row keeps no indent
        Cp e = rs;
        while (e < re && (t.Char(e) == U' ' || t.Char(e) == U'\t')) e += 1;
        // The indent is measured in columns and rebuilt from tabs of 8 and then blanks. A width of
        // 10 shifted right is 18, two tabs and two blanks; shifted left it is 2 blanks.
        const std::int64_t width = t.Column(e).get();
        const std::int64_t now = right ? width + 8 : std::max<std::int64_t>(width - 8, 0);
        std::u32string indent(static_cast<std::size_t>(now / 8), U'\t');
        indent.append(static_cast<std::size_t>(now % 8), U' ');
        // A row already in this form needs no edit; if that holds for all rows, the port is not
        // called to replace anything.
        if (t.Slice(rs, e) == indent) continue;
        edits.push_back({{rs, e}, std::move(indent)});
    }
    vimReplaceRows(s, c.port, edits);
    const Snapshot& now = vimBuffer(s, c.port);
    const std::int64_t row = std::min(first, now.LastRow());
    s.mode = Mode::Normal;
    setVimCursor(s, c.port, now, now.First(now.RowStart(row), now.RowEnd(row)));
}

// The mapping is one code point for one, so the length stays the same and `caret` is still right
// after the edit.
void vimCase(VimState& s, Context& c, CpSpan span, Operator op, Cp caret) {
    const Snapshot& t = vimBuffer(s, c.port);
    const std::u32string before = t.Slice(span.start, span.end);
    std::u32string after = before;
    for (char32_t& ch : after) {
        const char32_t upper = text::ToUpper(ch);
        // A character whose upper form differs is lower case and is raised; when toggling,
        // everything else is lowered, so "aB1" becomes "Ab1".
        if (op == Operator::Upper || (op == Operator::ToggleCase && upper != ch)) {
            ch = upper;
        } else {
            ch = text::ToLower(ch);
        }
    }
    // Only the stretch that changes is replaced.
    std::size_t a = 0;
    while (a < before.size() && before[a] == after[a]) ++a;
    std::size_t b = before.size();
    while (b > a && before[b - 1] == after[b - 1]) --b;
    // If nothing changed, `a` has reached the end and no replacement is made.
    if (a < b) {
        const auto offset = static_cast<std::int64_t>(a);
        vimReplace(s, c.port, {span.start + offset, span.start + static_cast<std::int64_t>(b)},
                   std::u32string_view(after).substr(a, b - a));
    }
    const Snapshot& now = vimBuffer(s, c.port);
    s.mode = Mode::Normal;
    setVimCursor(s, c.port, now, now.Normal(caret));
}

bool vimJoin(VimState& s, Context& c, std::int64_t row, std::int64_t count, bool spaces) {
    const Snapshot& start = vimBuffer(s, c.port);
    if (row >= start.LastRow()) return false;
    // `count` is the number of rows to join, with 2 as the minimum: 3 means two joins. It is cut
    // to the rows that remain below.
    const std::int64_t joins =
        std::min(std::max<std::int64_t>(count, 2) - 1, start.LastRow() - row);
    Cp caret = start.RowEnd(row);
    vimEditGroup(c.port, [&] {
        for (std::int64_t i = 0; i < joins; ++i) {
            // Each join pulls the next row up into `row`, so the row number stays and the bounds
            // are read afresh.
            const Snapshot& t = vimBuffer(s, c.port);
            const Cp rs = t.RowStart(row);
            const Cp le = t.RowEnd(row);
            const Cp ne = t.RowEnd(row + 1);
            Cp e = le + 1;
            std::u32string with;
            if (spaces) {
                while (e < ne && (t.Char(e) == U' ' || t.Char(e) == U'\t')) e += 1;
                const bool endsBlank =
                    le > rs && (t.Char(le - 1) == U' ' || t.Char(le - 1) == U'\t');
                // A blank goes in unless either side is empty, the upper row already ends in one,
                // or the lower text starts with a closing parenthesis: "ab" and "  cd" give "ab
                // cd", "f(x" and " )" give "f(x)".
                if (e < ne && t.Char(e) != U')' && le > rs && !endsBlank) with = U" ";
            }
            vimReplace(s, c.port, {le, e}, with);
            // The cursor ends at the seam of the last join, on the inserted blank if there is one.
            caret = le;
        }
    });
    const Snapshot& now = vimBuffer(s, c.port);
    s.mode = Mode::Normal;
    setVimCursor(s, c.port, now, now.Normal(caret));
    return true;
}

}  // namespace tamsor::vim
