// An in-memory text port with a real undo history and a record of the calls, for unit tests,
// the replay tool and benchmarks.
#pragma once

#include <optional>
#include <string>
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
    Pos16 LineStart(int line) const override;

    /// What the user does to the control behind an engine's back: typing or pasting replaces
    /// the selection, undoable, and moves the revision like any other change.
    void Type(std::u16string_view text);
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
    struct Edit {
        Pos16 start = 0;
        std::u16string removed;
        std::u16string inserted;
    };
    struct Step {
        std::vector<Edit> edits;
        Selection before;
    };

    Pos16 clamp(Pos16 pos) const;
    void cover(Pos16 start, std::size_t removed, std::size_t inserted);
    void apply(const Edit& edit, bool forward);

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
};

}  // namespace tamsor::port
