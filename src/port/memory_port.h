// An in-memory text port with a real undo history and a record of the calls, for unit tests,
// the replay tool and benchmarks.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port/text_port.h"

namespace tamsor::port {

class MemoryPort final : public TextPort {
public:
    MemoryPort() = default;
    /// Takes units with CR line breaks.
    explicit MemoryPort(std::u16string text) : text_(std::move(text)) {}

    Pos16 Length() const override { return static_cast<Pos16>(text_.size()); }
    std::u16string Text() const override { return text_; }
    std::u16string Range(Pos16 start, Pos16 end) const override;
    void Read(Pos16 start, Pos16 end, std::u16string& into) const override;
    Selection GetSelection() const override { return selection_; }
    void Select(Pos16 anchor, Pos16 caret) override;
    void ScrollIntoView(Pos16 pos) override;
    void ScrollToLine(int line) override;
    void Replace(Pos16 start, Pos16 end, std::u16string_view text) override;
    bool Undo() override;
    bool Redo() override;
    void BeginGroup() override;
    void EndGroup() override;
    bool Modified() const override { return modified_; }
    void SetModified(bool modified) override { modified_ = modified; }
    std::uint64_t Revision() const override { return revision_; }
    int VisibleLines() const override { return visibleLines_; }
    int FirstVisibleLine() const override { return firstVisible_; }
    int LineOf(Pos16 pos) const override;
    std::optional<Span> LastUndoSpan() const override { return lastSpan_; }
    std::optional<std::vector<Span>> ChangesSince(std::uint64_t revision) const override;
    Pos16 LineStart(int line) const override;

    /// What the user does to the control behind an engine's back: typing or pasting replaces
    /// the selection, undoable, and moves the revision like any other change. `told`: whether
    /// the port can tell the change afterwards (ChangesSince), as a control whose notification
    /// gave the span; otherwise ChangesSince answers nothing for the revisions before it.
    void Type(std::u16string_view text, bool told = true);
    /// How many changes ChangesSince keeps; older ones are forgotten.
    static constexpr std::size_t kKeptChanges = 4096;
    void SetVisibleLines(int lines) { visibleLines_ = lines < 1 ? 1 : lines; }

    /// The text without a copy.
    const std::u16string& units() const { return text_; }
    /// One line per call that changed something: "select a c", "replace s e n", "undo", "redo",
    /// "group", "end-group", "scroll p". Cleared by ClearCalls.
    const std::vector<std::string>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    /// Undo steps available.
    std::size_t UndoDepth() const { return undo_.size(); }

private:
    // One edit of a step. Only the side that is not in the text is kept: the removed units
    // while the edit is done, the inserted ones while it is undone, so that a replacement of
    // the whole text costs one copy, not two.
    // A replacement of most of the text keeps the whole other text instead (`whole`), so that
    // doing and undoing it swap the two texts; `at`, `now` and `other` then say which units
    // really changed: [at, at + now) of the text now, [at, at + other) of the other.
    struct Edit {
        Pos16 start = 0;
        Pos16 present = 0;    // units of the edit in the text now
        std::u16string away;  // the units the edit took out, or put in when undone
        bool whole = false;
        Pos16 at = 0;
        Pos16 now = 0;
        Pos16 other = 0;
        Pos16 spanStart() const { return whole ? at : start; }
        Pos16 spanNow() const { return whole ? now : present; }
        Pos16 spanOther() const { return whole ? other : static_cast<Pos16>(away.size()); }
    };
    struct Step {
        std::vector<Edit> edits;
        Selection before;
    };

    Pos16 clamp(Pos16 pos) const;
    void cover(Pos16 start, std::size_t removed, std::size_t inserted);
    /// Swaps the edit's present units with its away units.
    void flip(Edit& edit);
    /// Moves the line mark before an edit at `start`.
    void markBefore(Pos16 start);
    void changed(Pos16 start, Pos16 removed, Pos16 inserted);

    std::u16string text_;
    Selection selection_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    int groupDepth_ = 0;
    bool groupOpen_ = false;  // the current group already has its step on undo_
    bool modified_ = false;
    std::uint64_t revision_ = 0;
    // The last line LineOf counted, so that a local move costs its distance and not the
    // length of the text; an edit before it drops it.
    struct LineMark {
        Pos16 pos = 0;
        int line = 0;
    };
    mutable LineMark lineMark_;
    int visibleLines_ = 25;
    int firstVisible_ = 0;
    std::vector<std::string> calls_;
    std::optional<Span> lastSpan_;  // what the last Undo or Redo changed
    // The changes ChangesSince tells, each with the revision it made; the changes up to
    // `forgotten_` cannot be told.
    std::deque<std::pair<std::uint64_t, Span>> changes_;
    std::uint64_t forgotten_ = 0;
};

}  // namespace tamsor::port
