// The Vim state machine: snapshot cache, cursor, counts, the pending operator and the goto
// prefix, motions, mode switches, and the keys that have no binding.
#include "vim/engine.h"

#include <algorithm>

#include "text/utf.h"
#include "vim/commands.h"

namespace tamsor::vim {
namespace {

constexpr std::int64_t kMaxCount = 9999;
constexpr std::int64_t kMaxPageCount = 999999;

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

Operator operatorOf(CommandId id) {
    switch (id) {
        case CommandId::Delete:
            return Operator::Delete;
        case CommandId::Change:
            return Operator::Change;
        default:
            return Operator::Yank;
    }
}

Outcome done(VimState& s) {
    s.clearPrefix();
    s.goalSet = false;
    return {true, {}};
}

void enterInsert(VimState& s, port::TextPort& port, const Snapshot& t, Cp x) {
    s.mode = Mode::Insert;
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

Stroke splitStroke(std::string_view stroke) {
    Stroke out;
    auto take = [&](std::string_view prefix, bool& flag) {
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

bool singleCharacter(std::string_view key) {
    if (key.empty()) return false;
    const text::Decoded d = text::DecodeUtf8(key, 0);
    return d.len == key.size();
}

}  // namespace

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
        case Mode::Normal:
            break;
    }
    return "normal";
}

namespace {

/// Whether the port's change since the snapshot is exactly the expected typing; then the
/// snapshot takes the same edit.
bool patchTyping(VimState& s, const port::TextPort& port) {
    const std::optional<ExpectedTyping> typing = std::move(s.typing);
    s.typing.reset();
    if (!typing || !s.text) return false;
    const port::Pos16 start = typing->at.start();
    const port::Pos16 end = typing->at.end();
    const auto inserted = static_cast<port::Pos16>(typing->text.size());
    if (port.Length() != typing->lengthBefore - (end - start) + inserted) return false;
    if (port.Range(start, start + inserted) != typing->text) return false;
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
    t.Patch(t.Index(start), t.Index(end), with);
    s.revision = port.Revision();
    return true;
}

}  // namespace

void expectTyping(VimState& s, const port::TextPort& port, std::u16string text) {
    // Catch up with the key typed before this one, so that a run of typing follows along;
    // without a match the snapshot is dropped now rather than rebuilt for every key.
    if (s.text && s.revision != port.Revision() && !patchTyping(s, port)) s.text.reset();
    s.typing.reset();
    if (text.empty() || !s.text || s.revision != port.Revision()) return;
    // An LF could pair with a CR beside it into one line break, which a patch cannot follow.
    if (text.find(u'\n') != std::u16string::npos) return;
    s.typing = ExpectedTyping{port.GetSelection(), std::move(text), port.Length()};
}

const Snapshot& vimBuffer(VimState& s, const port::TextPort& port) {
    if (s.text && s.revision != port.Revision() && patchTyping(s, port)) return *s.text;
    s.typing.reset();
    if (!s.text || s.revision != port.Revision()) {
        s.text.emplace(NewText16(port.Text()));
        s.revision = port.Revision();
    }
    return *s.text;
}

void resetVim(VimState& s, port::TextPort& port) {
    if (s.visual() && s.text && s.revision == port.Revision()) {
        const U16 head = s.text->ToUtf16(s.text->Clamp(s.head));
        port.Select(head.get(), head.get());
    }
    s = VimState{};
}

U16 vimCaret(VimState& s, const port::TextPort& port) {
    if (s.visual()) {
        const Snapshot& t = vimBuffer(s, port);
        return t.ToUtf16(t.Clamp(s.head));
    }
    return port.GetSelection().start();
}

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
    if (s.mode == Mode::VisualBlock && s.goalSet) return t.Block(s.anchor, head, s.goal);
    return t.Selection(kindOf(s.mode), s.anchor, head);
}

void setVimCursor(VimState& s, port::TextPort& port, const Snapshot& t, Cp pos) {
    s.head = t.Clamp(pos);
    CpSpan shown{s.head, s.head};
    if (s.visual() && s.mode != Mode::VisualBlock) {
        const auto spans = selection(s, t, s.head);
        if (!spans.empty()) shown = spans.front();
    }
    s.lastDestination = t.ToUtf16(s.head);
    port.Select(t.ToUtf16(t.Clamp(shown.start)).get(), t.ToUtf16(t.Clamp(shown.end)).get());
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
    if (start != s.lastDestination) s.goalSet = false;
    return t.Normal(t.Index(start));
}

std::int64_t vimPageRows(const port::TextPort& port) {
    return std::max<std::int64_t>((port.VisibleLines() + 1) / 2, 1);
}

bool vimTextKey(VimState& s, std::string_view stroke) {
    if (s.mode == Mode::Insert) return false;
    const Stroke k = splitStroke(stroke);
    if (k.ctrl && !k.alt &&
        (k.key == "V" || k.key == "X" || k.key == "Backspace" || k.key == "Delete")) {
        return true;
    }
    const bool plain = !k.ctrl && !k.alt && !k.shift;
    if (plain && k.key.size() == 1 && k.key[0] >= '0' && k.key[0] <= '9') {
        const int digit = k.key[0] - '0';
        if (digit == 0 && s.count == 0) return true;
        s.count = std::min(s.count * 10 + digit, kMaxCount);
        return true;
    }
    if (k.shift && k.key == "Insert") return true;
    if (k.alt) return k.key == "Backspace";
    if (k.ctrl) return false;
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
    s.quote = false;
    const Stroke k = splitStroke(stroke);
    char16_t c = 0;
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
        c = static_cast<char16_t>(k.key[0] - 'A' + 1);
    } else {
        constexpr struct {
            std::string_view key;
            char16_t c;
        } kControls[] = {{"[", 27}, {"\\", 28}, {"]", 29}, {"^", 30}, {"_", 31}};
        for (const auto& control : kControls) {
            if (!k.shift && k.key == control.key) c = control.c;
        }
        if (c == 0) return {true, true};
    }
    const port::Selection sel = port.GetSelection();
    const char16_t one[1] = {c};
    port.Replace(sel.start(), sel.end(), std::u16string_view(one, 1));
    return {true, true};
}

bool vimInsertCommand(VimState& s, Context& c, std::string_view id) {
    const CommandRow* row = FindCommand(id);
    if (!row || row->kind != CommandKind::Insert) return false;
    if (row->command == CommandId::InsertQuote) {
        s.quote = true;
        return true;
    }
    const Snapshot& t = vimBuffer(s, c.port);
    const port::Selection sel = c.port.GetSelection();
    Cp a = t.Index(sel.start());
    const Cp b = t.Index(sel.end());
    if (a == b && a > 0) {
        const Cp rowStart = t.RowStart(t.Row(a));
        switch (row->command) {
            case CommandId::InsertBack:
                a = t.Prev(a);
                break;
            case CommandId::InsertWordBack:
                a = a == rowStart
                        ? t.Prev(a)
                        : std::max(t.Motion(a, MotionName::WordPrev, 1, true, 0), rowStart);
                break;
            default: {
                const Cp i = t.Index(s.insertStart);
                a = i > rowStart && i < b ? i : rowStart;
                break;
            }
        }
    }
    if (a != b) vimReplace(s, c.port, {a, b}, U"");
    return true;
}

Outcome vimCommand(VimState& s, Context& c, std::string_view id) {
    const CommandRow* row = FindCommand(id);
    if (!row) return {};
    port::TextPort& port = c.port;
    // Whatever a command changes undoes as one step.
    port::UndoGroup group(port);
    CommandId cmd = row->command;

    if (cmd == CommandId::Interrupt) {
        s.blockInsert.reset();
        cmd = CommandId::Normal;
    }
    if (cmd == CommandId::Normal) {
        s.quote = false;
        const Snapshot* t = &vimBuffer(s, port);
        Cp p;
        if (s.mode == Mode::Insert) {
            p = t->Index(port.GetSelection().start());
            if (s.blockInsert) {
                const BlockInsert b = *s.blockInsert;
                s.blockInsert.reset();
                p = finishVimBlockInsert(s, port, p, b);
                t = &vimBuffer(s, port);
            }
            if (p > t->RowStart(t->Row(p))) p = t->Prev(p);
        } else {
            p = vimPosition(s, port, *t);
        }
        s.mode = Mode::Normal;
        s.clearPrefix();
        s.goalSet = false;
        setVimCursor(s, port, *t, t->Normal(p));
        return {true, {}};
    }
    if (s.mode == Mode::Insert) return {vimInsertCommand(s, c, id), {}};
    if (row->kind == CommandKind::Insert) return {false, {}};

    // Counts and prefixes. The 0 key and Home are digits while a count is being typed.
    if (row->command == CommandId::Motion && row->motion == MotionName::LineStart && s.count != 0) {
        s.count = std::min(s.count * 10, kMaxCount);
        return {true, {}};
    }
    std::int64_t count = s.count < 2 ? 1 : s.count;
    if (s.operatorCount > 0) count = std::min(count * s.operatorCount, kMaxCount);
    const bool typed = s.count > 0 || s.operatorCount > 0;
    if (cmd == CommandId::GotoPrefix && !s.gotoPending) {
        s.gotoPending = true;
        return {true, {}};
    }
    s.gotoPending = false;

    const Snapshot& t = vimBuffer(s, port);
    const Cp p = vimPosition(s, port, t);
    if (!s.goalSet) s.goal = t.Column(p);
    const std::int64_t r = t.Row(p);
    const Cp rowStart = t.RowStart(r);
    const Cp rowEnd = t.RowEnd(r);
    const std::int64_t lastRowOfCount = std::clamp<std::int64_t>(r + count - 1, 0, t.LastRow());

    if (row->kind == CommandKind::Motion) {
        MotionName motion = row->motion;
        if (cmd == CommandId::PageUp || cmd == CommandId::PageDown) {
            count = std::min(count * vimPageRows(port) * 2, kMaxPageCount);
        } else if ((motion == MotionName::HalfUp || motion == MotionName::HalfDown) && !typed) {
            count = vimPageRows(port);
        }
        const bool vertical = motion == MotionName::Up || motion == MotionName::Down ||
                              motion == MotionName::HalfUp || motion == MotionName::HalfDown;
        Cp q = t.Motion(p, motion, count, typed, s.goal);
        s.goalSet = vertical;
        if (s.pending == Operator::None) {
            s.clearPrefix();
            setVimCursor(s, port, t, t.Normal(q));
            return {true, {}};
        }
        MotionType type = row->type;
        if (s.pending == Operator::Change && motion == MotionName::WordNext && p < t.Size() &&
            !t.IsBlank(p)) {
            q = t.WordChangeEnd(p, count);
            type = MotionType::Inclusive;
        }
        const Operator op = s.pending;
        s.clearPrefix();
        if (type == MotionType::Linewise) {
            vimOperate(s, c, op, SelectionKind::Line,
                       {t.Selection(SelectionKind::Line, p, t.Normal(q)).front()});
        } else {
            const Cp start = std::min(p, q);
            Cp end = std::max(p, q);
            if (type == MotionType::Inclusive) end = t.Next(end);
            vimOperate(s, c, op, SelectionKind::Character, {{start, end}});
        }
        return {true, {}};
    }

    switch (cmd) {
        case CommandId::Delete:
        case CommandId::Change:
        case CommandId::Yank: {
            const Operator op = operatorOf(cmd);
            if (s.visual()) {
                vimOperate(s, c, op, kindOf(s.mode), selection(s, t, p));
                return done(s);
            }
            if (s.pending != op) {
                s.pending = op;
                s.operatorCount = s.count;
                s.count = 0;
                return {true, {}};
            }
            vimOperate(s, c, op, SelectionKind::Line,
                       t.Selection(SelectionKind::Line, p, t.RowStart(lastRowOfCount)));
            return done(s);
        }
        case CommandId::Undo:
        case CommandId::Redo: {
            s.mode = Mode::Normal;
            if (cmd == CommandId::Undo) {
                (void)port.Undo();
            } else {
                (void)port.Redo();
            }
            const Snapshot& now = vimBuffer(s, port);
            setVimCursor(s, port, now, now.Normal(now.Index(port.GetSelection().start())));
            return done(s);
        }
        case CommandId::Write:
            done(s);
            return {true, {commands::kCmdSave}};
        case CommandId::ReopenClosedTab:
            done(s);
            return {true, {commands::kCmdReopenClosedTab}};
        case CommandId::Quit:
            done(s);
            return {true, {c.tabs == 1 ? commands::kCmdExit : commands::kCmdCloseTab}};
        case CommandId::WriteQuit:
            done(s);
            return {
                true,
                {commands::kCmdSave, c.tabs == 1 ? commands::kCmdExit : commands::kCmdCloseTab}};
        case CommandId::Search:
            s.mode = Mode::Normal;
            done(s);
            return {true, {commands::kCmdFind}};
        case CommandId::NextMatch:
        case CommandId::PrevMatch:
            s.mode = Mode::Normal;
            done(s);
            return {true,
                    {cmd == CommandId::NextMatch ? commands::kCmdFindNext
                                                 : commands::kCmdFindPrevious}};
        case CommandId::SwapEnds:
            if (s.visual()) {
                const Cp old = s.anchor;
                s.anchor = p;
                setVimCursor(s, port, t, old);
            }
            return done(s);
        case CommandId::Visual:
        case CommandId::VisualLine:
        case CommandId::VisualBlock: {
            const Mode target = visualModeOf(cmd);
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
            enterInsert(s, port, t, p);
            return done(s);
        case CommandId::Append:
            enterInsert(s, port, t, std::min(t.Next(p), rowEnd));
            return done(s);
        case CommandId::InsertFirst:
            enterInsert(s, port, t, t.First(rowStart, rowEnd));
            return done(s);
        case CommandId::AppendEnd:
            enterInsert(s, port, t, rowEnd);
            return done(s);
        case CommandId::OpenBelow:
        case CommandId::OpenAbove: {
            const Cp at = cmd == CommandId::OpenBelow ? rowEnd : rowStart;
            vimReplace(s, port, {at, at}, U"\n");
            const Snapshot& now = vimBuffer(s, port);
            enterInsert(s, port, now, cmd == CommandId::OpenBelow ? at + 1 : at);
            return done(s);
        }
        case CommandId::PasteAfter:
        case CommandId::PasteBefore:
            vimPaste(s, c, p, cmd == CommandId::PasteAfter, count);
            return done(s);
        case CommandId::BlockInsert:
        case CommandId::BlockAppend: {
            if (s.mode == Mode::VisualBlock) {
                const std::vector<CpSpan> spans = selection(s, t, p);
                const Cp x =
                    cmd == CommandId::BlockInsert ? spans.front().start : spans.front().end;
                s.blockInsert = BlockInsert{t.ToUtf16(x), t.Row(spans.back().start), t.Column(x)};
                enterInsert(s, port, t, x);
            }
            return done(s);
        }
        default:
            break;
    }
    return {};
}

}  // namespace tamsor::vim
