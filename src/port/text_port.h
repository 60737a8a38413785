// The text port: the one narrow surface through which the keyboard engines, the find logic and
// the view toggles act on an edit control. The shell implements it over a rich edit control;
// tests use MemoryPort.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsor::port {

/// A position in UTF-16 units exactly as the edit control counts them: every line break is one
/// unit (CR), a character outside the BMP two.
using Pos16 = std::int32_t;

/// The selection as the control holds it: the anchor stays, the caret moves. The caret may be
/// the smaller end.
struct Selection {
    Pos16 anchor = 0;
    Pos16 caret = 0;
    Pos16 start() const { return anchor < caret ? anchor : caret; }
    Pos16 end() const { return anchor < caret ? caret : anchor; }
    bool empty() const { return anchor == caret; }
    friend bool operator==(const Selection&, const Selection&) = default;
};

class TextPort {
public:
    virtual ~TextPort() = default;

    /// The length of the text in UTF-16 units.
    virtual Pos16 Length() const = 0;
    /// The whole text, every line break as one CR. Costs a copy: engines keep a snapshot and
    /// read this only when Revision says the text changed under them.
    virtual std::u16string Text() const = 0;
    /// The units [start, end), clamped to the text.
    virtual std::u16string Range(Pos16 start, Pos16 end) const = 0;
    /// Range into `into`, reusing its memory: a reader that takes the whole text again and
    /// again (an engine catching up with a change it cannot follow) pays for fresh memory once.
    virtual void Read(Pos16 start, Pos16 end, std::u16string& into) const {
        into = Range(start, end);
    }

    virtual Selection GetSelection() const = 0;
    /// Sets the selection (positions clamped to the text) and scrolls the caret into view.
    virtual void Select(Pos16 anchor, Pos16 caret) = 0;
    /// Scrolls so that the position is in view, leaving the selection as it is.
    virtual void ScrollIntoView(Pos16 pos) = 0;
    /// Scrolls so that display line `line` is the first visible one (as far as the text goes),
    /// leaving the selection as it is.
    virtual void ScrollToLine(int line) = 0;

    /// Replaces [start, end) with `text` (line breaks given as CR) as one undoable edit; the
    /// caret ends after the inserted text with an empty selection.
    virtual void Replace(Pos16 start, Pos16 end, std::u16string_view text) = 0;
    /// Undoes or redoes one step (a group counts as one step); false when there was none.
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    /// What the last Undo or Redo changed, when the port can tell: [start, start + removed) of
    /// the text before it became [start, start + inserted) of the text after it. An engine
    /// patches its copy of the text with it instead of reading the whole text again.
    struct Span {
        Pos16 start = 0;
        Pos16 removed = 0;
        Pos16 inserted = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    virtual std::optional<Span> LastUndoSpan() const { return std::nullopt; }
    /// Every change since `revision` (a value Revision gave), oldest first, each a Span in the
    /// text as it was when that change was made; an empty list when nothing changed. Nothing
    /// when the port cannot tell: a change it did not follow, or more changes than it keeps.
    /// An engine patches its copy of the text with them (MergeChanges) instead of reading the
    /// whole text again.
    virtual std::optional<std::vector<Span>> ChangesSince(std::uint64_t revision) const {
        (void)revision;
        return std::nullopt;
    }
    /// Edits between Begin and End undo as one step. Groups nest; the outermost End closes.
    virtual void BeginGroup() = 0;
    virtual void EndGroup() = 0;

    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;

    /// A counter that moves on every change of the text, whoever made it (an edit through
    /// Replace, Undo, Redo, typing into the control, a paste, a programmatic replacement). An
    /// engine that remembers the value after its own edit knows its snapshot is still true when
    /// the value has not moved since.
    virtual std::uint64_t Revision() const = 0;

    /// Geometry: the number of lines the view shows (at least 1), its first visible line and
    /// the line of a position, in the control's own (display) lines.
    virtual int VisibleLines() const = 0;
    virtual int FirstVisibleLine() const = 0;
    virtual int LineOf(Pos16 pos) const = 0;
    /// The first position of display line `line` (before the first line: 0; after the last:
    /// the start of the last line).
    virtual Pos16 LineStart(int line) const = 0;
};

/// One stretch of the text that a run of changes touched: the units [oldStart, oldEnd) of the
/// text before the run became [newStart, newEnd) of the text after it; outside the stretches
/// nothing changed.
struct ChangedRegion {
    Pos16 oldStart = 0;
    Pos16 oldEnd = 0;
    Pos16 newStart = 0;
    Pos16 newEnd = 0;
    friend bool operator==(const ChangedRegion&, const ChangedRegion&) = default;
};

/// The changes of ChangesSince merged into disjoint stretches in ascending order (changes that
/// touch or overlap become one stretch). Patching a copy of the old text with the stretches
/// from the last to the first, each with the new text's units [newStart, newEnd), gives the
/// new text.
std::vector<ChangedRegion> MergeChanges(const std::vector<TextPort::Span>& changes);

/// RAII for one undo group.
class UndoGroup {
public:
    explicit UndoGroup(TextPort& port) : port_(port) { port_.BeginGroup(); }
    ~UndoGroup() { port_.EndGroup(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    TextPort& port_;
};

}  // namespace tamsor::port
