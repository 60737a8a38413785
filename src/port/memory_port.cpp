/*
 * Holds a text in one string and edits, undoes and scrolls it as an edit control would. Replace,
 * which Type goes through, stores what it took out as an Edit in a step on undo_; Undo and Redo
 * flip the edits of a step and move it to the other stack. Replace and flip both end in changed(),
 * which numbers the new text and records the span for ChangesSince. Both also call markBefore
 * before they touch the text, because the line mark counts line breaks in the old units.
 */
#include "port/memory_port.h"

#include <algorithm>

namespace tamsor::port {

Pos16 MemoryPort::clamp(Pos16 pos) const {
    return std::clamp<Pos16>(pos, 0, Length());
}

std::u16string MemoryPort::Range(Pos16 start, Pos16 end) const {
    start = clamp(start);
    end = clamp(end);
    if (end <= start) return {};
    return text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

void MemoryPort::Read(Pos16 start, Pos16 end, std::u16string& into) const {
    start = clamp(start);
    // An end before the start counts as the start, so the length below cannot be negative and wrap
    // to a huge size_t.
    end = std::max(start, clamp(end));
    into.assign(text_, static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::optional<std::vector<TextPort::Span>> MemoryPort::ChangesSince(std::uint64_t revision) const {
    // A revision not reached yet, or one older than forgotten_, has no answer; forgotten_ itself
    // still has one. With forgotten_ 3 and revision_ 8, asking for 3 gives changes 4 to 8, and
    // asking for 8 gives an empty list.
    if (revision > revision_ || revision < forgotten_) return std::nullopt;
    std::vector<Span> out;
    auto it = std::lower_bound(changes_.begin(), changes_.end(), revision + 1,
                               [](const auto& c, std::uint64_t r) { return c.first < r; });
    for (; it != changes_.end(); ++it) out.push_back(it->second);
    return out;
}

void MemoryPort::Select(Pos16 anchor, Pos16 caret) {
    selection_ = {clamp(anchor), clamp(caret)};
    calls_.push_back("select " + std::to_string(selection_.anchor) + " " +
                     std::to_string(selection_.caret));
    ScrollIntoView(selection_.caret);
}

void MemoryPort::ScrollIntoView(Pos16 pos) {
    const int line = LineOf(pos);
    if (line < firstVisible_) {
        firstVisible_ = line;
    } else if (line >= firstVisible_ + visibleLines_) {
        firstVisible_ = line - visibleLines_ + 1;
    }
}

void MemoryPort::ScrollToLine(int line) {
    firstVisible_ = std::clamp(line, 0, LineOf(Length()));
}

// Keeps lineMark_.line equal to the number of CRs before lineMark_.pos and counts only the units
// in between. With the mark at 1000, position 900 counts back over 100 units, while 400 is nearer
// the start and is counted from 0.
int MemoryPort::LineOf(Pos16 pos) const {
    pos = clamp(pos);
    const auto at = [this](Pos16 p) { return text_.begin() + p; };
    LineMark& m = lineMark_;
    if (pos >= m.pos) {
        m.line += static_cast<int>(std::count(at(m.pos), at(pos), u'\r'));
    } else if (pos >= m.pos / 2) {
        m.line -= static_cast<int>(std::count(at(pos), at(m.pos), u'\r'));
    } else {
        m.line = static_cast<int>(std::count(at(0), at(pos), u'\r'));
    }
    m.pos = pos;
    return m.line;
}

Pos16 MemoryPort::LineStart(int line) const {
    // Every CR ends a line: the line's start follows the line-th CR (the last line's start when
    // there are fewer).
    Pos16 start = 0;
    for (int i = 0; i < line; ++i) {
        const std::size_t cr = text_.find(u'\r', static_cast<std::size_t>(start));
        if (cr == std::u16string::npos) break;
        start = static_cast<Pos16>(cr + 1);
    }
    return start;
}

void MemoryPort::cover(Pos16 start, std::size_t removed, std::size_t inserted) {
    // The span so far: [s.start, s.start + s.inserted) of the current text was
    // [s.start, s.start + s.removed) of the text before the step; outside it nothing changed.
    // It grows to take in this edit (given in the current text's units).
    const auto r = static_cast<Pos16>(removed);
    const auto i = static_cast<Pos16>(inserted);
    if (!lastSpan_) {
        lastSpan_ = Span{start, r, i};
        return;
    }
    Span& s = *lastSpan_;
    const Pos16 from = std::min(s.start, start);
    const Pos16 end = std::max(s.start + s.inserted, start + r);  // before this edit
    // Example: the span is {2, 0, 3} and the next edit takes 1 unit out at 5. Then end is 6, which
    // was 3 before the step (the 3 inserted units come off), and the span becomes {2, 1, 3}.
    const Pos16 endBefore = end - (s.inserted - s.removed);       // in the text before the step
    s.start = from;
    s.removed = endBefore - from;
    s.inserted = end + (i - r) - from;
}

void MemoryPort::markBefore(Pos16 start) {
    // An edit at or after the mark leaves the units before it alone, so the mark still holds.
    if (start >= lineMark_.pos) return;
    // The line mark moves back to the edit's start, which keeps its line: a local edit costs
    // its distance from the mark, not the length of the text.
    if (start >= lineMark_.pos / 2) {
        lineMark_.line -= static_cast<int>(
            std::count(text_.begin() + start, text_.begin() + lineMark_.pos, u'\r'));
        lineMark_.pos = start;
    } else {
        lineMark_ = {};
    }
}

void MemoryPort::flip(Edit& edit) {
    if (edit.whole) {
        markBefore(edit.at);
        text_.swap(edit.away);
        // Told in the direction being made: `now` units go and `other` units come. The two are
        // exchanged only afterwards, so the next flip tells the reverse.
        changed(edit.at, edit.now, edit.other);
        std::swap(edit.now, edit.other);
        edit.present = static_cast<Pos16>(text_.size());
        return;
    }
    const auto start = static_cast<std::size_t>(edit.start);
    const auto present = static_cast<std::size_t>(edit.present);
    markBefore(edit.start);
    std::u16string out = text_.substr(start, present);
    text_.replace(start, present, edit.away);
    changed(edit.start, edit.present, static_cast<Pos16>(edit.away.size()));
    edit.present = static_cast<Pos16>(edit.away.size());
    edit.away = std::move(out);
}

void MemoryPort::changed(Pos16 start, Pos16 removed, Pos16 inserted) {
    // Undo and Redo come through here too: they move the revision forward, never back to an
    // earlier number, and set modified_.
    ++revision_;
    modified_ = true;
    changes_.push_back({revision_, Span{start, removed, inserted}});
    if (changes_.size() > kKeptChanges) {
        // When change 4097 arrives, change 1 is dropped and forgotten_ becomes 1: changes since
        // revision 1 can still be told, those since 0 cannot.
        forgotten_ = changes_.front().first;
        changes_.pop_front();
    }
}

void MemoryPort::Replace(Pos16 start, Pos16 end, std::u16string_view text) {
    start = clamp(start);
    end = std::max(start, clamp(end));
    calls_.push_back("replace " + std::to_string(start) + " " + std::to_string(end) + " " +
                     std::to_string(text.size()));
    // Replacing nothing with nothing is in the call record but makes no revision and no undo step,
    // and leaves the selection and redo_ as they are.
    if (start == end && text.empty()) return;
    const auto s = static_cast<std::size_t>(start);
    const auto removed = static_cast<std::size_t>(end - start);
    const auto inserted = static_cast<Pos16>(text.size());
    Edit edit;
    markBefore(start);
    // Of 10 units, taking out 6 goes this way; taking out 5 is done in place.
    if (removed > text_.size() / 2) {
        // Most of the text: the new text is put together once and the old one kept whole.
        std::u16string next;
        next.reserve(text_.size() - removed + text.size());
        next.append(text_, 0, s);
        next.append(text);
        next.append(text_, s + removed);
        edit.whole = true;
        edit.at = start;
        edit.now = inserted;
        edit.other = end - start;
        edit.away = std::move(text_);
        text_ = std::move(next);
        edit.present = static_cast<Pos16>(text_.size());
    } else {
        edit.start = start;
        edit.present = inserted;
        edit.away = text_.substr(s, removed);
        text_.replace(s, removed, text);
    }
    changed(start, end - start, inserted);
    // Moved, not copied, into the history: a replacement of the whole text is not copied twice.
    if (groupDepth_ > 0 && groupOpen_) {
        undo_.back().edits.push_back(std::move(edit));
    } else {
        Step step{{}, selection_};
        step.edits.push_back(std::move(edit));
        undo_.push_back(std::move(step));
        // Inside a group the first edit opens the step and sets this, so that further edits join
        // it; outside a group it stays false and each edit is its own step.
        groupOpen_ = groupDepth_ > 0;
    }
    // The redo steps hold offsets into a text that this edit has just replaced.
    redo_.clear();
    const Pos16 caret = start + static_cast<Pos16>(text.size());
    selection_ = {caret, caret};
}

void MemoryPort::Type(std::u16string_view text, bool told) {
    Replace(selection_.start(), selection_.end(), text);
    if (!told) {
        // With forgotten_ at the new revision, only a caller already there gets an answer, an
        // empty list.
        forgotten_ = revision_;
        changes_.clear();
    }
}

bool MemoryPort::Undo() {
    calls_.push_back("undo");
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    Pos16 caret = 0;
    lastSpan_.reset();
    // Last edit first: the offsets of an edit are true only for the text as that edit left it.
    for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it) {
        // The span has to be taken before the flip, which exchanges the present and the away
        // units.
        cover(it->spanStart(), static_cast<std::size_t>(it->spanNow()),
              static_cast<std::size_t>(it->spanOther()));
        flip(*it);
        caret = it->spanStart() + it->spanNow();
    }
    selection_ = {caret, caret};
    redo_.push_back(std::move(step));
    return true;
}

bool MemoryPort::Redo() {
    calls_.push_back("redo");
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    Pos16 caret = 0;
    lastSpan_.reset();
    for (Edit& edit : step.edits) {
        cover(edit.spanStart(), static_cast<std::size_t>(edit.spanNow()),
              static_cast<std::size_t>(edit.spanOther()));
        flip(edit);
        caret = edit.spanStart() + edit.spanNow();
    }
    selection_ = {caret, caret};
    undo_.push_back(std::move(step));
    return true;
}

void MemoryPort::BeginGroup() {
    calls_.push_back("group");
    // Only the outermost group starts a new step; an inner one goes on with the step already open.
    if (groupDepth_++ == 0) groupOpen_ = false;
}

void MemoryPort::EndGroup() {
    calls_.push_back("end-group");
    // An end without a begin is recorded but otherwise ignored, so the depth never goes below
    // zero.
    if (groupDepth_ > 0 && --groupDepth_ == 0) groupOpen_ = false;
}

}  // namespace tamsor::port
