// The text port over a rich edit control: what the keyboard engines and the find bar act
// through. Positions are the control's character positions (every line break one unit).
#pragma once

#include <windows.h>

#include "port/text_port.h"

namespace tamsor::shell {

class RichEditPort final : public port::TextPort {
public:
    explicit RichEditPort(HWND edit) : edit_(edit) {}

    port::Pos16 Length() const override;
    std::u16string Text() const override;
    std::u16string Range(port::Pos16 start, port::Pos16 end) const override;
    port::Selection GetSelection() const override;
    void Select(port::Pos16 anchor, port::Pos16 caret) override;
    void ScrollIntoView(port::Pos16 pos) override;
    void ScrollToLine(int line) override;
    void Replace(port::Pos16 start, port::Pos16 end, std::u16string_view text) override;
    bool Undo() override;
    bool Redo() override;
    /// One undo step through ITextDocument::BeginEditCollection where the control has it (not
    /// under Wine, where the edits stay separate steps).
    void BeginGroup() override;
    void EndGroup() override;
    bool Modified() const override;
    void SetModified(bool modified) override;
    std::uint64_t Revision() const override;
    int VisibleLines() const override;
    int FirstVisibleLine() const override;
    int LineOf(port::Pos16 pos) const override;
    port::Pos16 LineStart(int line) const override;

    HWND window() const { return edit_; }

private:
    HWND edit_;
    // The control reports a selection as its two ends; the orientation this port last set is
    // kept while the ends are unchanged.
    port::Selection last_;
    int groupDepth_ = 0;
    bool collecting_ = false;
};

}  // namespace tamsor::shell
