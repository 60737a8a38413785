// The Emacs command engine: the command table and every command of it.
#include "emacs/engine.h"

#include "emacs/engine_step.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::emacs {

namespace {

// Runs Emacs commands against a text view. Run brings the engine's copy of the text up to date,
// reads point and selection, packs them with the numeric argument into a Step and calls the
// handler that entryFor finds. Handlers change text through edit, which ends in Patch and keeps
// view, copy, revision and marks in step; work for the application goes back as a command id in
// the Effect. Kill ring, search, minibuffer and macro sit in Shared. Keys that may belong to an
// argument must reach ArgumentKey before UnboundKey, which drops the argument.
constexpr char16_t kCR = u'\r';
constexpr std::string_view kAltKey = "-altkey";

/// Identifier to command, built once.
const std::unordered_map<std::string_view, Command>& identifiers() {
    // The keys are views of string literals, so they outlive the table. Two identifiers may share
    // a command, as "undo" and "undo-buffer" do.
    static const std::unordered_map<std::string_view, Command> table = {
        {"forward-char", Command::ForwardChar},
        {"backward-char", Command::BackwardChar},
        {"next-line", Command::NextLine},
        {"previous-line", Command::PreviousLine},
        {"beginning-of-line", Command::BeginningOfLine},
        {"end-of-line", Command::EndOfLine},
        {"forward-word", Command::ForwardWord},
        {"backward-word", Command::BackwardWord},
        {"beginning-of-buffer", Command::BeginningOfBuffer},
        {"end-of-buffer", Command::EndOfBuffer},
        {"scroll-up", Command::ScrollUp},
        {"scroll-down", Command::ScrollDown},
        {"set-mark", Command::SetMark},
        {"exchange-point-and-mark", Command::ExchangePointAndMark},
        {"mark-whole-buffer", Command::MarkWholeBuffer},
        {"delete-char", Command::DeleteChar},
        {"open-line", Command::OpenLine},
        {"transpose-chars", Command::TransposeChars},
        {"kill-line", Command::KillLine},
        {"kill-word", Command::KillWord},
        {"backward-kill-word", Command::BackwardKillWord},
        {"kill-region", Command::KillRegion},
        {"copy-region", Command::CopyRegion},
        {"yank", Command::Yank},
        {"yank-pop", Command::YankPop},
        {"undo", Command::Undo},
        {"undo-buffer", Command::Undo},
        {"keyboard-quit", Command::KeyboardQuit},
        {"universal-argument", Command::UniversalArgument},
        {"search-forward", Command::SearchForward},
        {"search-backward", Command::SearchBackward},
        {"save-buffer", Command::SaveBuffer},
        {"write-file", Command::WriteFile},
        {"find-file", Command::FindFile},
        {"switch-buffer", Command::SwitchBuffer},
        {"list-buffers", Command::ListBuffers},
        {"kill-buffer", Command::KillBuffer},
        {"exit", Command::Exit},
        {"describe-bindings", Command::DescribeBindings},
        {"upcase-word", Command::UpcaseWord},
        {"downcase-word", Command::DowncaseWord},
        {"capitalize-word", Command::CapitalizeWord},
        {"upcase-region", Command::UpcaseRegion},
        {"downcase-region", Command::DowncaseRegion},
        {"transpose-words", Command::TransposeWords},
        {"transpose-lines", Command::TransposeLines},
        {"delete-horizontal-space", Command::DeleteHorizontalSpace},
        {"just-one-space", Command::JustOneSpace},
        {"delete-indentation", Command::DeleteIndentation},
        {"delete-blank-lines", Command::DeleteBlankLines},
        {"back-to-indentation", Command::BackToIndentation},
        {"zap-to-char", Command::ZapToChar},
        {"quoted-insert", Command::QuotedInsert},
        {"forward-paragraph", Command::ForwardParagraph},
        {"backward-paragraph", Command::BackwardParagraph},
        {"forward-sexp", Command::ForwardSexp},
        {"backward-sexp", Command::BackwardSexp},
        {"undo-redo", Command::UndoRedo},
        {"goto-line", Command::GotoLine},
        {"query-replace", Command::QueryReplace},
        {"query-replace-regexp", Command::QueryReplaceRegexp},
        {"execute-extended-command", Command::ExecuteExtendedCommand},
        {"dabbrev-expand", Command::DabbrevExpand},
        {"kill-rectangle", Command::KillRectangle},
        {"copy-rectangle", Command::CopyRectangle},
        {"yank-rectangle", Command::YankRectangle},
        {"string-rectangle", Command::StringRectangle},
        {"open-rectangle", Command::OpenRectangle},
        {"clear-rectangle", Command::ClearRectangle},
        {"rectangle-mark", Command::RectangleMark},
        {"copy-to-register", Command::CopyToRegister},
        {"insert-register", Command::InsertRegister},
        {"point-to-register", Command::PointToRegister},
        {"jump-to-register", Command::JumpToRegister},
        {"start-kbd-macro", Command::StartKbdMacro},
        {"end-kbd-macro", Command::EndKbdMacro},
        {"call-last-kbd-macro", Command::CallLastKbdMacro},
        {"kmacro-start-macro-or-insert-counter", Command::StartMacroOrInsertCounter},
        {"kmacro-end-or-call-macro", Command::EndOrCallMacro},
        {"recenter-top-bottom", Command::RecenterTopBottom},
        {"move-to-window-line", Command::MoveToWindowLine},
        {"reopen-closed-tab", Command::ReopenClosedTab},
        {"find-in-files", Command::FindInFiles},
    };
    return table;
}

// The smallest 64-bit value has no positive counterpart, but counts come from Count, whose size is
// capped by kMaxArgument.
std::int64_t magnitude(std::int64_t n) {
    return n < 0 ? -n : n;
}

/// CR LF and lone LF to CR, the control's line breaks.
std::u16string controlBreaks(std::u16string_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Dropping the CR of a CR LF pair leaves the LF to become the one CR, so "a\r\nb\nc" turns
        // into "a\rb\rc". A lone CR is copied.
        if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n') continue;
        out.push_back(in[i] == u'\n' ? kCR : in[i]);
    }
    return out;
}

}  // namespace

// An identifier ending in "-altkey" stands for the command without the suffix:
// "forward-word-altkey" gives ForwardWord. The length test is strict, so the bare suffix is not
// cut down to an empty name. An unknown identifier gives None.
Command CommandFor(std::string_view id) {
    if (id.size() > kAltKey.size() && id.substr(id.size() - kAltKey.size()) == kAltKey) {
        id.remove_suffix(kAltKey.size());
    }
    const auto& table = identifiers();
    const auto it = table.find(id);
    return it == table.end() ? Command::None : it->second;
}

// Several commands share one handler, which then looks at Step::command to tell them apart.
const State::Entry& State::entryFor(Command command) {
    // Indexed by Command; every command of the table has its handler here, once.
    static const auto table = [] {
        // Sized by Command::Kill, so Kill has to stay the last value or a later one would index
        // past the end. A command without a put below keeps an empty entry, which Run answers
        // without calling anything. UniversalArgument is one of these, because Run deals with it
        // before the lookup.
        std::array<Entry, static_cast<std::size_t>(Command::Kill) + 1> t{};
        const auto put = [&t](Command c, Handler h) { t[static_cast<std::size_t>(c)] = {c, h}; };
        put(Command::ForwardChar, &State::charMotion);
        put(Command::BackwardChar, &State::charMotion);
        put(Command::NextLine, &State::lineMotion);
        put(Command::PreviousLine, &State::lineMotion);
        put(Command::BeginningOfLine, &State::lineEdge);
        put(Command::EndOfLine, &State::lineEdge);
        put(Command::ForwardWord, &State::wordMotion);
        put(Command::BackwardWord, &State::wordMotion);
        put(Command::BeginningOfBuffer, &State::bufferEdge);
        put(Command::EndOfBuffer, &State::bufferEdge);
        put(Command::ScrollUp, &State::pageMotion);
        put(Command::ScrollDown, &State::pageMotion);
        put(Command::SetMark, &State::setMark);
        put(Command::ExchangePointAndMark, &State::exchange);
        put(Command::MarkWholeBuffer, &State::markWhole);
        put(Command::DeleteChar, &State::deleteChar);
        put(Command::OpenLine, &State::openLine);
        put(Command::TransposeChars, &State::transpose);
        put(Command::KillLine, &State::kill);
        put(Command::KillWord, &State::kill);
        put(Command::BackwardKillWord, &State::kill);
        put(Command::KillRegion, &State::kill);
        put(Command::CopyRegion, &State::kill);
        put(Command::Yank, &State::yank);
        put(Command::YankPop, &State::yank);
        put(Command::Undo, &State::undo);
        put(Command::KeyboardQuit, &State::quit);
        put(Command::SearchForward, &State::search);
        put(Command::SearchBackward, &State::search);
        put(Command::SaveBuffer, &State::application);
        put(Command::WriteFile, &State::application);
        put(Command::FindFile, &State::application);
        put(Command::SwitchBuffer, &State::application);
        put(Command::ListBuffers, &State::application);
        put(Command::KillBuffer, &State::application);
        put(Command::Exit, &State::application);
        put(Command::DescribeBindings, &State::application);
        put(Command::UpcaseWord, &State::caseWord);
        put(Command::DowncaseWord, &State::caseWord);
        put(Command::CapitalizeWord, &State::caseWord);
        put(Command::UpcaseRegion, &State::caseRegion);
        put(Command::DowncaseRegion, &State::caseRegion);
        put(Command::TransposeWords, &State::transposeWords);
        put(Command::TransposeLines, &State::transposeLines);
        put(Command::DeleteHorizontalSpace, &State::deleteHorizontalSpace);
        put(Command::JustOneSpace, &State::justOneSpace);
        put(Command::DeleteIndentation, &State::deleteIndentation);
        put(Command::DeleteBlankLines, &State::deleteBlankLines);
        put(Command::BackToIndentation, &State::backToIndentation);
        put(Command::ZapToChar, &State::readChar);
        put(Command::QuotedInsert, &State::readChar);
        put(Command::ForwardParagraph, &State::paragraphMotion);
        put(Command::BackwardParagraph, &State::paragraphMotion);
        put(Command::ForwardSexp, &State::sexpMotion);
        put(Command::BackwardSexp, &State::sexpMotion);
        put(Command::UndoRedo, &State::undoRedo);
        put(Command::GotoLine, &State::minibuffer);
        put(Command::QueryReplace, &State::minibuffer);
        put(Command::QueryReplaceRegexp, &State::minibuffer);
        put(Command::ExecuteExtendedCommand, &State::minibuffer);
        put(Command::DabbrevExpand, &State::dabbrev);
        put(Command::KillRectangle, &State::rectangleCommand);
        put(Command::CopyRectangle, &State::rectangleCommand);
        put(Command::YankRectangle, &State::yankRectangle);
        put(Command::StringRectangle, &State::minibuffer);
        put(Command::OpenRectangle, &State::rectangleCommand);
        put(Command::ClearRectangle, &State::rectangleCommand);
        put(Command::RectangleMark, &State::rectangleMark);
        put(Command::CopyToRegister, &State::readChar);
        put(Command::InsertRegister, &State::readChar);
        put(Command::PointToRegister, &State::readChar);
        put(Command::JumpToRegister, &State::readChar);
        put(Command::StartKbdMacro, &State::kbdMacro);
        put(Command::EndKbdMacro, &State::kbdMacro);
        put(Command::CallLastKbdMacro, &State::kbdMacro);
        put(Command::StartMacroOrInsertCounter, &State::kbdMacro);
        put(Command::EndOrCallMacro, &State::kbdMacro);
        put(Command::RecenterTopBottom, &State::recenter);
        put(Command::MoveToWindowLine, &State::windowLine);
        put(Command::ReopenClosedTab, &State::application);
        put(Command::FindInFiles, &State::application);
        return t;
    }();
    return table[static_cast<std::size_t>(command)];
}

// Returns the engine's copy of the view's text, refreshed if its revision is out of date. A
// different view resets the whole state first, since marks, argument and yank range are offsets or
// modes of the old one. A stale copy is patched by follow if possible; if the revisions still
// differ afterwards, the full text is read.
const Text& State::Buffer(port::TextPort& view) {
    if (view_ != &view) {
        *this = State();
        view_ = &view;
    }
    if (text_ && revision_ != view.Revision()) follow(view);
    if (!text_ || revision_ != view.Revision()) {
        // Read again into the memory the copy already holds.
        std::u16string units = text_ ? text_->Release() : std::u16string();
        view.Read(0, view.Length(), units);
        text_.emplace(std::move(units));
        revision_ = view.Revision();
    }
    return *text_;
}

void State::follow(const port::TextPort& view) {
    // A change made behind the engine's back (typing into the control, a paste, the find bar's
    // replace all, an undo): patched from the port's account of it, as long as that is smaller
    // than reading the whole text again.
    const std::optional<std::vector<port::TextPort::Span>> changes = view.ChangesSince(revision_);
    // Returning early leaves revision_ stale, and that is what makes Buffer read the whole text.
    if (!changes) return;
    const std::vector<port::ChangedRegion> regions = port::MergeChanges(*changes);
    std::size_t inserted = 0;
    for (const port::ChangedRegion& r : regions) {
        inserted += static_cast<std::size_t>(r.newEnd - r.newStart);
    }
    // Inserted units are what has to be read from the view, so they alone are weighed. For a copy
    // of 100000 units the limit is 25000 + 4096 = 29096.
    if (inserted > text_->units().size() / 4 + 4096) return;
    std::u16string units;
    // Going from the last region to the first keeps the old offsets of the earlier regions valid,
    // because a replacement shifts only the text behind it.
    for (auto r = regions.rbegin(); r != regions.rend(); ++r) {
        view.Read(r->newStart, r->newEnd, units);
        text_->Replace(r->oldStart, r->oldEnd, units);
    }
    revision_ = view.Revision();
}

// The start and end of a selection do not say which of them is the point, so the engine's own mark
// and point decide while they still match the selection. With mark 10 and point 4, a selection of
// 4 to 10 gives point 4. If it has become 4 to 12, something else changed it: the region is
// dropped and the point is the end, 12.
PointAndSelection State::ReadPoint(port::TextPort& view, const Text& text) {
    const port::Selection sel = view.GetSelection();
    const Pos16 start = text.Clamp(sel.start());
    const Pos16 end = text.Clamp(sel.end());
    if (marked_ && start == std::min(mark_, point_) && end == std::max(mark_, point_)) {
        return {point_, start, end};
    }
    marked_ = false;
    rectMark_ = false;
    point_ = end;
    return {end, start, end};
}

void State::select(port::TextPort& view, Pos16 anchor, Pos16 caret) {
    view.Select(anchor, caret);  // emacsSelect: the port scrolls the caret into view
}

// An active mark stays the anchor, so a motion stretches the region; otherwise the selection
// collapses at the new place. point_ is set along with the selection because the next ReadPoint
// compares the two.
void State::Move(port::TextPort& view, Pos16 pos) {
    point_ = pos;
    select(view, marked_ ? mark_ : pos, pos);
}

void State::edit(Context& ctx, Pos16 start, Pos16 end, std::u16string_view text) {
    Patch(ctx.view, start, end, text);
}

// Leaves a mark at the point it jumps from, so that Ctrl+U Ctrl+Space can return there. With an
// active region the mark is kept, and the jump extends the region instead.
void State::Jump(port::TextPort& view, Pos16 pos) {
    const Text& text = Buffer(view);
    const PointAndSelection ps = ReadPoint(view, text);
    if (!marked_) pushMark(ps.point);
    Move(view, text.Clamp(pos));
}

void State::Patch(port::TextPort& view, Pos16 start, Pos16 end, std::u16string_view text) {
    Buffer(view);  // the copy must be true before it is patched
    // The view changes first, then the copy in the same way, and the revision is taken last. Taken
    // earlier, it would not match the view, and the next Buffer call would bring the copy up to
    // date a second time.
    view.Replace(start, end, text);
    text_->Replace(start, end, text);
    revision_ = view.Revision();
    // The mark stays with its text, as an Emacs marker does: after the edit it moves by the
    // change in length, inside the replaced range (its end included) it goes to the range's
    // start, and text inserted exactly at it goes after it.
    const auto follow = [&](Pos16& mark) {
        // For example, with units 10 to 14 replaced by six units, a mark at 20 moves to 22, one at
        // 14 or 12 goes to 10, and one at 10 stays.
        if (mark > end) {
            mark += static_cast<Pos16>(text.size()) - (end - start);
        } else if (mark > start) {
            mark = start;
        }
    };
    // The point is not moved here; a handler sets point_ itself once its edit is done.
    follow(mark_);
    for (Pos16& m : markRing_) follow(m);
    for (auto& [name, pos] : positions_) follow(pos);
}

// Without an argument the count is 1. A lone minus counts as -1, since ArgumentKey stores 1 along
// with the sign.
std::int64_t State::Count() const {
    if (!hasArgument_) return 1;
    return negative_ ? -argument_ : argument_;
}

Effect State::Run(Context& ctx, std::string_view id) {
    return Run(ctx, CommandFor(id));
}

// The text is refreshed before the point is read, because ReadPoint clamps the selection to that
// text. Everything a handler needs to know about the command before it is saved in the Step, and
// the members are then reset for the command after it.
Effect State::Run(Context& ctx, Command command) {
    const Text& text = Buffer(ctx.view);
    const PointAndSelection ps = ReadPoint(ctx.view, text);
    if (command == Command::UniversalArgument) {
        if (hasArgument_) {
            // Repeated Ctrl+U multiplies by four: 4, 16, 64 and so on up to the cap. After typed
            // digits it multiplies those, so 5 becomes 20.
            argument_ = std::min(argument_ * 4, kMaxArgument);
        } else {
            argument_ = 4;
            digits_ = 0;
            negative_ = false;
        }
        hasArgument_ = true;
        // The argument belongs to the next command: the previous one stays `last`, so that
        // Ctrl+K Ctrl+U 2 Ctrl+K still joins the kills and Ctrl+Y Ctrl+U 2 Alt+Y still pops.
        ctx.services.ModeChanged();
        return {true};
    }
    // True for Ctrl+U with neither digits nor a minus, so that a handler can tell it from a typed
    // 4.
    const bool raw = hasArgument_ && digits_ == 0 && !negative_;
    Step step{command,      &text, ps.point, ps.start,  ps.end, Count(),
              hasArgument_, raw,   last_,    vertical_, {}};
    // These resets come after the Step has taken the old values and before the handler runs, since
    // a handler may set them again: vertical sets vertical_, and kill sets last_ to Kill.
    hasArgument_ = false;
    vertical_ = false;
    last_ = command;
    const Entry& entry = entryFor(command);
    // The test stands after the resets, so an unknown identifier also uses up the argument and
    // breaks a chain of kills or yanks.
    if (command == Command::None || entry.handler == nullptr) return {};
    step.effect.known = true;
    (this->*entry.handler)(ctx, step);
    ctx.services.ModeChanged();
    return step.effect;
}

// Motions -------------------------------------------------------------------------------------

void State::charMotion(Context& ctx, Step& s) {
    // Comparing the two tests flips the direction for a negative count: backward-char with -3
    // moves three characters forward. With a count of 0 the loop does not run.
    const bool forward = (s.command == Command::ForwardChar) == (s.n > 0);
    Pos16 p = s.point;
    for (std::int64_t i = magnitude(s.n); i > 0; --i) {
        const Pos16 q = forward ? s.text->Next(p) : s.text->Prev(p);
        if (q == p) {
            ctx.shared.macro.Fail();  // "End of buffer" in Emacs: a macro stops here
            break;
        }
        p = q;
    }
    Move(ctx.view, p);
}

void State::wordMotion(Context& ctx, Step& s) {
    const bool forward = (s.command == Command::ForwardWord) == (s.n > 0);
    Pos16 p = s.point;
    for (std::int64_t i = magnitude(s.n); i > 0; --i) {
        const Pos16 q = s.text->Word(p, forward);
        // No further word ends the motion where it got to; unlike charMotion this does not stop a
        // macro.
        if (q == p) break;
        p = q;
    }
    Move(ctx.view, p);
}

void State::vertical(Context& ctx, Step& s, std::int64_t lines) {
    // The goal column is taken at the first of a run of vertical motions and kept for the rest, so
    // passing through a short line does not lose the column the run started in.
    if (!s.prevVertical) goal_ = s.text->Column(s.point);
    const Pos16 to = s.text->Vertical(s.point, lines, goal_);
    // No line to go to is an error in Emacs ("End of buffer"): a macro stops here.
    if (lines != 0 && s.text->LineStart(to) == s.text->LineStart(s.point)) ctx.shared.macro.Fail();
    Move(ctx.view, to);
    // Run cleared this flag before the handler; setting it again tells the next command that the
    // run goes on.
    vertical_ = true;
}

void State::lineMotion(Context& ctx, Step& s) {
    vertical(ctx, s, s.command == Command::NextLine ? s.n : -s.n);
}

void State::pageMotion(Context& ctx, Step& s) {
    // The count multiplies pages: with 40 visible lines a page is 38, so an argument of 2 moves 76
    // lines. ScrollUp goes towards the end of the text.
    const std::int64_t lines = s.n * PageLines(ctx.view);
    vertical(ctx, s, s.command == Command::ScrollUp ? lines : -lines);
}

void State::lineEdge(Context& ctx, Step& s) {
    Pos16 p = s.point;
    // The argument counts the current line as 1, so 3 means two lines further down and 0 the line
    // above.
    if (s.n != 1) p = s.text->Vertical(p, s.n - 1, 0);
    Move(ctx.view,
         s.command == Command::BeginningOfLine ? s.text->LineStart(p) : s.text->LineEnd(p));
}

void State::bufferEdge(Context& ctx, Step& s) {
    Move(ctx.view, s.command == Command::BeginningOfBuffer ? 0 : s.text->Length());
}

// Mark ----------------------------------------------------------------------------------------

void State::pushMark(Pos16 pos) {
    // The previous mark goes to the front of the ring, which makes the front the newest entry;
    // past kMarkRingSize the oldest one falls off the back.
    if (hasMark_) {
        markRing_.insert(markRing_.begin(), mark_);
        if (markRing_.size() > kMarkRingSize) markRing_.pop_back();
    }
    mark_ = pos;
    hasMark_ = true;
}

void State::setMark(Context& ctx, Step& s) {
    if (s.hadArgument) {
        popMark(ctx, s);
        return;
    }
    // A second Ctrl+Space right after the first leaves the mark pushed without a region.
    const bool again = s.prevLast == Command::SetMark && marked_ && s.start == s.end;
    point_ = s.point;
    if (again) {
        marked_ = false;
    } else {
        // A mark already here is activated, not pushed again.
        if (!hasMark_ || mark_ != s.point) pushMark(s.point);
        marked_ = true;
    }
    select(ctx.view, s.point, s.point);
}

void State::popMark(Context& ctx, Step& s) {
    // Ctrl+U Ctrl+Space: to the mark, which then takes the ring's newest entry; the old mark
    // goes to the ring's end.
    if (!hasMark_) return;
    // Clamped because the text may have become shorter by a change that did not go through Patch,
    // which is where marks are moved.
    point_ = s.text->Clamp(mark_);
    // With mark 5 and ring 8, 3, the point goes to 5, the mark becomes 8 and the ring 3, 5, so
    // repeated pops go round all the marks. With an empty ring the mark stays where it is.
    if (!markRing_.empty()) {
        markRing_.push_back(mark_);
        mark_ = markRing_.front();
        markRing_.erase(markRing_.begin());
    }
    marked_ = false;
    select(ctx.view, point_, point_);
}

// Records a position without starting a region; setMark is the handler that also activates it.
void State::SetMark(Pos16 pos) {
    pushMark(pos);
    marked_ = false;
}

// Also makes an inactive mark active again, so the text between the two places ends up selected
// with the caret at the old mark.
void State::exchange(Context& ctx, Step& s) {
    if (!hasMark_) return;
    const Pos16 old = s.point;
    point_ = s.text->Clamp(mark_);
    mark_ = old;
    marked_ = true;
    select(ctx.view, old, point_);
}

void State::markWhole(Context& ctx, Step& s) {
    // The mark goes to the end of the text and the point to its start; the mark held before is
    // kept in the ring.
    pushMark(s.text->Length());
    point_ = 0;
    marked_ = hasMark_ = true;
    select(ctx.view, mark_, 0);
}

// Drops the region but keeps mark_ itself, so exchange and popMark still find it. Run has already
// cleared a pending argument.
void State::quit(Context& ctx, Step& s) {
    marked_ = false;
    select(ctx.view, s.point, s.point);
}

// Editing -------------------------------------------------------------------------------------

void State::deleteChar(Context& ctx, Step& s) {
    Pos16 from = s.start;
    Pos16 to = s.end;
    // A selection is deleted whole, whatever the count. Without one the count decides, and a
    // negative count deletes backwards from the point.
    if (from == to) {
        Pos16 p = s.point;
        for (std::int64_t i = magnitude(s.n); i > 0; --i) {
            const Pos16 q = s.n > 0 ? s.text->Next(p) : s.text->Prev(p);
            if (q == p) break;
            p = q;
        }
        from = std::min(s.point, p);
        to = std::max(s.point, p);
    }
    marked_ = false;
    if (from == to) return;
    edit(ctx, from, to, u"");
    point_ = from;
}

void State::openLine(Context& ctx, Step& s) {
    if (s.n <= 0) return;
    marked_ = false;
    select(ctx.view, s.point, s.point);
    // The breaks go in at the point and the point stays in front of them, which is why the
    // selection is set back to the same place afterwards.
    edit(ctx, s.point, s.point, std::u16string(static_cast<std::size_t>(s.n), kCR));
    point_ = s.point;
    select(ctx.view, s.point, s.point);
}

void State::transpose(Context& ctx, Step& s) {
    Pos16 point = s.point;
    bool swapped = false;
    for (std::int64_t i = s.n; i > 0; --i) {
        const Text& text = *text_;  // patched by each swap
        Pos16 p = point;
        // At the end of a line or of the text there is nothing after the point to swap, so the two
        // characters before it are used. With "abc" and the point at 3, p becomes 2, units 1 to 3
        // are replaced by "cb", and the text is "acb".
        if (p >= text.Length() || text.units()[static_cast<std::size_t>(p)] == kCR) {
            p = text.Prev(p);
        }
        if (p <= 0 || p >= text.Length()) break;
        const Pos16 before = text.Prev(p);
        const Pos16 after = text.Next(p);
        const std::u16string_view units = text.units();
        // Built as a string of its own because units is a view into the copy that edit is about to
        // change.
        std::u16string swappedUnits(
            units.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(after - p)));
        swappedUnits.append(
            units.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(p - before)));
        edit(ctx, before, after, swappedUnits);
        // Moving past the pair lets a count carry one character along: "abcd" with the point at 1
        // and a count of 2 becomes "bacd", then "bcad".
        point = after;
        swapped = true;
    }
    // Nothing to transpose leaves the region as it was.
    if (!swapped) return;
    marked_ = false;
    point_ = point;
    select(ctx.view, point, point);
}

void State::undo(Context& ctx, Step& s) {
    marked_ = false;
    for (std::int64_t i = s.n; i > 0; --i) {
        // Has to be asked before the undo, which changes the view's revision. followUndo may patch
        // the copy only if it matched the text that was undone.
        const bool current = text_ && revision_ == ctx.view.Revision();
        if (!ctx.view.Undo()) break;
        followUndo(ctx.view, current);
    }
}

void State::followUndo(port::TextPort& view, bool current) {
    // The copy was true before the undo and the port tells what it changed: patch the copy
    // rather than read the whole text again at the next command.
    if (!current) return;
    const std::optional<port::TextPort::Span> span = view.LastUndoSpan();
    // Without a span revision_ stays old, and the next Buffer call brings the copy up to date.
    if (!span) return;
    text_->Replace(span->start, span->start + span->removed,
                   view.Range(span->start, span->start + span->inserted));
    revision_ = view.Revision();
}

void State::kill(Context& ctx, Step& s) {
    if (rectMark_ && marked_ &&
        (s.command == Command::KillRegion || s.command == Command::CopyRegion)) {
        // In a rectangle mark the region commands act on the rectangle.
        s.command =
            s.command == Command::KillRegion ? Command::KillRectangle : Command::CopyRectangle;
        rectangleCommand(ctx, s);
        return;
    }
    const Text& text = *s.text;
    const Pos16 p = s.point;
    // pointEnd is the end of the killed range where the point stands and other is the far end.
    // Their order records the direction of the kill, which later decides on which side a joined
    // kill is added.
    Pos16 pointEnd = p;
    Pos16 other = p;
    switch (s.command) {
        case Command::KillLine:
            if (!s.hadArgument) {
                other = text.LineEnd(p);
                // At the end of a line the break itself is killed; it is one unit, because the
                // control's breaks are single CRs.
                if (other == p && p < text.Length()) other = p + 1;
            } else if (s.n == 0) {
                other = text.LineStart(p);
            } else if (s.n > 0) {
                // A positive count takes that many line ends with their breaks. In "ab\rcd\ref"
                // with the point at 1, a count of 2 moves other to 3 and then 6, killing
                // "b\rcd\r".
                for (std::int64_t i = s.n; i > 0 && other < text.Length(); --i) {
                    other = text.LineEnd(other);
                    if (other < text.Length()) ++other;
                }
            } else {
                // A negative count takes the start of this line and that many whole lines above.
                // In "ab\rcd\ref" with the point at 4, a count of -1 moves other to 3 and then 0,
                // killing "ab\rc".
                other = text.LineStart(p);
                for (std::int64_t i = -s.n; i > 0 && other > 0; --i) {
                    other = text.LineStart(other - 1);
                }
            }
            break;
        case Command::KillWord:
        case Command::BackwardKillWord: {
            const bool forward = (s.command == Command::KillWord) == (s.n > 0);
            for (std::int64_t i = magnitude(s.n); i > 0; --i) {
                const Pos16 q = text.Word(other, forward);
                if (q == other) break;
                other = q;
            }
            break;
        }
        default:  // kill-region, copy-region
            // The selected text comes first. With nothing selected the range runs from the point
            // to the mark, even if the mark is not active.
            if (s.start != s.end) {
                const bool atEnd = marked_ && p == s.end;
                pointEnd = atEnd ? s.end : s.start;
                other = atEnd ? s.start : s.end;
            } else if (hasMark_) {
                other = text.Clamp(mark_);
            }
            break;
    }
    // Nothing to kill leaves the ring and clipboard alone. last_ then holds the command rather
    // than Kill, so the next kill starts a new entry.
    if (pointEnd == other) return;
    const Pos16 from = std::min(pointEnd, other);
    const Pos16 to = std::max(pointEnd, other);
    // WTF-8 keeps a lone surrogate as it was, so a kill and a yank give back the same units.
    std::string killed = text::Utf16ToWtf8(
        text.units().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    KillRing& ring = ctx.shared.ring;
    const bool copy = s.command == Command::CopyRegion;
    // Kills in a row grow one entry, so that a single yank brings them back in text order. A
    // backward kill is put in front: killing "b" and then "a" before it gives "ab". A copy is not
    // joined to the entry before it.
    if (s.prevLast == Command::Kill && !copy && ring.Size() > 0) {
        std::string newest = ring.Entry(0);
        ring.ReplaceNewest(other < pointEnd ? killed + newest : newest + killed);
    } else {
        ring.Push(std::move(killed));
    }
    // The clipboard gets the newest entry as a whole, including what earlier kills in the chain
    // put there.
    ExportKill(ctx.services, ctx.shared, ring.Entry(0));
    marked_ = false;
    if (copy) {
        point_ = s.point;
        select(ctx.view, s.point, s.point);
        return;
    }
    select(ctx.view, pointEnd, other);
    edit(ctx, from, to, u"");
    point_ = from;
    // One shared value for the kill commands, so that a word kill after a line kill still joins. A
    // copy returns above and does not start a chain.
    last_ = Command::Kill;
}

void State::yank(Context& ctx, Step& s) {
    Pos16 from = s.start;
    Pos16 to = s.end;
    std::string entry;
    if (s.command == Command::Yank) {
        // Done first, so that text copied elsewhere since the last kill becomes the newest entry
        // and is the one yanked.
        ImportKill(ctx.services, ctx.shared);
        yankIndex_ = 0;
        entry = ctx.shared.ring.Entry(0);
    } else {
        const bool afterYank = s.prevLast == Command::Yank || s.prevLast == Command::YankPop;
        // yank-pop replaces the text of the last yank, so it works only directly after a yank or
        // another pop, with the point still at that text's end. Otherwise yankStart_ and yankEnd_
        // might no longer enclose it.
        if (!afterYank || s.point != yankEnd_) return;
        // The index adds up over successive pops: a yank takes entry 0, the first pop asks for 1
        // and the next for 2. A negative argument steps back.
        yankIndex_ += s.n;
        from = yankStart_;
        to = yankEnd_;
        entry = ctx.shared.ring.Entry(yankIndex_);
    }
    marked_ = false;
    if (entry.empty()) {
        // With no text to yank the command becomes an ordinary paste, which the caller carries
        // out.
        if (s.command == Command::Yank) s.effect.command = commands::kCmdPaste;
        return;
    }
    const std::u16string units = text::Wtf8ToUtf16(entry);
    select(ctx.view, from, to);
    edit(ctx, from, to, units);
    yankStart_ = from;
    yankEnd_ = from + static_cast<Pos16>(units.size());
    point_ = yankEnd_;
    // A yank pushes a mark at the start of its text. A pop moves that mark rather than pushing
    // another, so going through the kill ring does not fill the mark ring.
    if (s.command == Command::Yank) {
        pushMark(yankStart_);
    } else {
        mark_ = yankStart_;
    }
}

// Application commands ------------------------------------------------------------------------

void State::search(Context& ctx, Step& s) {
    ctx.shared.search.Begin(*this, ctx.view, s.command == Command::SearchBackward);
    s.effect.command = commands::kCmdEmacsSearch;
}

// These commands touch neither text nor point; they name the application command that the caller
// is to run.
void State::application(Context&, Step& s) {
    using namespace commands;
    switch (s.command) {
        case Command::SaveBuffer:
            s.effect.command = kCmdSave;
            break;
        case Command::WriteFile:
            s.effect.command = kCmdSaveAs;
            break;
        case Command::FindFile:
            s.effect.command = kCmdOpen;
            break;
        case Command::SwitchBuffer:
        case Command::ListBuffers:
            s.effect.command = kCmdEmacsBufferMenu;
            break;
        case Command::KillBuffer:
            s.effect.command = kCmdCloseTab;
            break;
        case Command::Exit:
            s.effect.command = kCmdExit;
            break;
        case Command::DescribeBindings:
            s.effect.command = kCmdKeyBindings;
            break;
        case Command::ReopenClosedTab:
            s.effect.command = kCmdReopenClosedTab;
            break;
        case Command::FindInFiles:
            s.effect.command = kCmdFindInFiles;
            break;
        default:
            break;
    }
}

// The minibuffer -----------------------------------------------------------------------------

void State::minibuffer(Context& ctx, Step& s) {
    if (s.command == Command::GotoLine && s.hadArgument) {
        // Ctrl+U N Alt+G G goes to line N without asking.
        Jump(ctx.view, Minibuffer::LineStartOf(*s.text, s.n));
        return;
    }
    // Ends a running search or earlier question before a new one begins, so the two do not compete
    // for input.
    ctx.shared.search.End();
    ctx.shared.minibuffer.End();
    if (s.command == Command::StringRectangle) {
        // The rectangle is worked out here just to learn whether there is one, before the user is
        // asked for a string; the value in r is not used further.
        Rect r;
        if (!rectangle(ctx, s, r)) return;  // no mark: no rectangle
    }
    const Minibuffer::Purpose purpose =
        s.command == Command::GotoLine                 ? Minibuffer::Purpose::GotoLine
        : s.command == Command::StringRectangle        ? Minibuffer::Purpose::RectangleString
        : s.command == Command::ExecuteExtendedCommand ? Minibuffer::Purpose::ExtendedCommand
                                                       : Minibuffer::Purpose::ReplaceFrom;
    ctx.shared.minibuffer.Begin(*this, purpose, ctx.shared,
                                s.command == Command::QueryReplaceRegexp);
    s.effect.command = commands::kCmdEmacsMinibuffer;
}

// Keys outside the table ----------------------------------------------------------------------

bool State::ArgumentKey(Context& ctx, std::string_view stroke, std::string_view typed) {
    // While a command waits for a character, the stroke goes to it before the argument is
    // considered, so a digit can be that character instead of extending a count.
    if (reading_ != Command::None) {
        takeChar(ctx, stroke, typed);
        ctx.services.ModeChanged();
        return true;
    }
    return ArgumentKey(ctx.services, stroke);
}

bool State::ArgumentKey(port::Services& services, std::string_view stroke) {
    if (!hasArgument_ || stroke.size() != 1) return false;
    const char c = stroke[0];
    if (c >= '0' && c <= '9') {
        // The first digit replaces the 4 from Ctrl+U or the 1 from a minus. Ctrl+U 1 2 goes 4, 0,
        // 1, 12. The cap keeps a long row of digits from overflowing.
        if (digits_ == 0) argument_ = 0;
        argument_ = std::min<std::int64_t>(argument_ * 10 + (c - '0'), kMaxArgument);
        ++digits_;
    } else if (c == '-' && digits_ == 0) {
        negative_ = true;
        argument_ = 1;
    } else {
        return false;
    }
    services.ModeChanged();
    return true;
}

// A key outside the table ends whatever the next command could have continued: region, argument,
// goal column, and chains of kills or yanks.
void State::Unbound(port::Services& services) {
    // Read before the flags are cleared, so the mode label is refreshed only if a region or an
    // argument was there to show.
    const bool repaint = marked_ || hasArgument_;
    marked_ = false;
    hasArgument_ = false;
    vertical_ = false;
    last_ = Command::None;
    if (repaint) services.ModeChanged();
}

bool State::UnboundKey(Context& ctx, std::string_view stroke, std::string_view typed) {
    // The argument is saved first because Unbound clears it. False hands the key back to the
    // caller; true means it has been dealt with here.
    const bool hadArgument = hasArgument_;
    const std::int64_t n = Count();
    Unbound(ctx.services);
    if (!hadArgument || stroke.starts_with("Ctrl+") || stroke.starts_with("Alt+")) return false;
    std::u16string unit;
    if (stroke == "Tab") {
        unit = u"\t";
    } else if (stroke == "Enter") {
        unit = u"\r";
    } else {
        if (typed.empty()) return false;
        unit = text::Utf8ToUtf16(typed);
        std::size_t i = 0;
        // One stroke may give several code points, and one that is not printable sends the whole
        // stroke back to the caller.
        while (i < unit.size()) {
            const text::Decoded d = text::DecodeUtf16(unit, i);
            if (!text::IsPrint(d.cp)) return false;
            i += d.len;
        }
    }
    // A zero or negative count uses the key up and inserts nothing.
    if (n <= 0) return true;
    const Text& text = Buffer(ctx.view);
    const PointAndSelection ps = ReadPoint(ctx.view, text);
    std::u16string repeated;
    repeated.reserve(unit.size() * static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) repeated += unit;
    // Replaces the selection, if there is one, with the repeated text: Ctrl+U 3 x puts in "xxx" as
    // a single edit.
    edit(ctx, ps.start, ps.end, repeated);
    point_ = ps.start + static_cast<Pos16>(repeated.size());
    return true;
}

// Forgets the text copy, marks and modes but keeps the view, so the next Buffer call reads the
// text afresh. The result is true if this tab owned the open minibuffer or search, which is then
// ended.
bool State::Reset(Shared& shared) {
    const port::TextPort* view = view_;
    *this = State();
    view_ = view;
    if (shared.minibuffer.Tab() == this) {
        shared.minibuffer.End();
        return true;
    }
    if (shared.search.Tab() != this) return false;
    shared.search.End();
    return true;
}

// The awaited character comes before a pending argument, and that before the active mark, so one
// state shows at a time. The argument appears with its sign, as in -5.
std::string State::ModeLabel() const {
    if (reading_ == Command::ZapToChar) return "Emacs · 文字まで削除: ";
    if (reading_ == Command::QuotedInsert) return "Emacs · C-q";
    if (hasArgument_) return "Emacs · " + std::to_string(Count());
    if (marked_) return "Emacs · MARK";
    return "Emacs";
}

std::string ModeLabel(const State* state) {
    return state ? state->ModeLabel() : "Emacs";
}

std::int64_t PageLines(const port::TextPort& view) {
    // Leaves two lines of the old page in view, and in a very small window still moves by one
    // line.
    return std::max(1, view.VisibleLines() - 2);
}

// The kill ring and the clipboard -------------------------------------------------------------

void ExportKill(port::Services& services, Shared& shared, std::string_view wtf8) {
    // Noted before the write, so that if setting the clipboard fails, its older text counts as
    // seen and the next yank does not import it over this kill. On success the new number replaces
    // this one.
    shared.clipboardSeen = services.ClipboardSequence();
    const std::u16string units = text::Wtf8ToUtf16(wtf8);
    std::u16string out;
    out.reserve(units.size() + units.size() / 16);
    for (const char16_t u : units) {
        out.push_back(u);
        // The control breaks lines with a lone CR, while clipboard text uses CR LF; ImportKill
        // turns it back.
        if (u == kCR) out.push_back(u'\n');
    }
    if (const auto sequence = services.SetClipboard(out)) shared.clipboardSeen = *sequence;
}

void ImportKill(port::Services& services, Shared& shared) {
    const std::uint32_t sequence = services.ClipboardSequence();
    // An unchanged number means that nothing has been copied since the last import or export, and
    // 0 is taken as no number to go by.
    if (sequence == 0 || sequence == shared.clipboardSeen) return;
    const std::optional<port::ClipboardText> clip = services.GetClipboard();
    // Returns without recording the number, so the next yank looks at this clipboard content
    // again.
    if (!clip) return;
    std::u16string_view units = clip->text;
    // Clipboard text ends at its first NUL, and what follows is not part of it.
    if (const auto nul = units.find(u'\0'); nul != std::u16string_view::npos) {
        units = units.substr(0, nul);
    }
    if (!units.empty()) {
        const std::string text = text::Utf16ToWtf8(controlBreaks(units));
        // Text equal to the newest entry is not pushed again, so a yank-pop does not step onto a
        // copy of what it replaces.
        if (!text.empty() && text != shared.ring.Entry(0)) shared.ring.Push(text);
    }
    shared.clipboardSeen = sequence;
}

}  // namespace tamsor::emacs
