// A text port over a MemoryPort that counts how often the whole text is read (Text, or Read of
// all of it), for the tests that an engine follows changes instead of reading the text again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/memory_port.h"

namespace tamsor::support {

// Only Text and Read touch the counter; the other calls go straight to the inner port, so the text
// behaves as in a plain MemoryPort.
class CountingPort final : public port::TextPort {
public:
    explicit CountingPort(std::u16string text) : inner(std::move(text)) {}
    port::Pos16 Length() const override { return inner.Length(); }
    std::u16string Text() const override {
        ++wholeReads;
        return inner.Text();
    }
    // Not counted, even when it spans the whole text.
    std::u16string Range(port::Pos16 s, port::Pos16 e) const override { return inner.Range(s, e); }
    void Read(port::Pos16 s, port::Pos16 e, std::u16string& into) const override {
        // An end at or past the length counts as the whole text: with a length of 5, reads of 0 to
        // 5 and 0 to 9 count, 1 to 5 does not. On an empty text a read from 0 to 0 counts too.
        if (s == 0 && e >= inner.Length()) ++wholeReads;
        inner.Read(s, e, into);
    }
    std::optional<std::vector<Span>> ChangesSince(std::uint64_t revision) const override {
        return inner.ChangesSince(revision);
    }
    port::Selection GetSelection() const override { return inner.GetSelection(); }
    void Select(port::Pos16 a, port::Pos16 c) override { inner.Select(a, c); }
    void ScrollIntoView(port::Pos16 p) override { inner.ScrollIntoView(p); }
    void ScrollToLine(int line) override { inner.ScrollToLine(line); }
    void Replace(port::Pos16 s, port::Pos16 e, std::u16string_view t) override {
        inner.Replace(s, e, t);
    }
    bool Undo() override { return inner.Undo(); }
    bool Redo() override { return inner.Redo(); }
    std::optional<Span> LastUndoSpan() const override { return inner.LastUndoSpan(); }
    void BeginGroup() override { inner.BeginGroup(); }
    void EndGroup() override { inner.EndGroup(); }
    bool Modified() const override { return inner.Modified(); }
    void SetModified(bool m) override { inner.SetModified(m); }
    std::uint64_t Revision() const override { return inner.Revision(); }
    int VisibleLines() const override { return inner.VisibleLines(); }
    int FirstVisibleLine() const override { return inner.FirstVisibleLine(); }
    int LineOf(port::Pos16 p) const override { return inner.LineOf(p); }
    port::Pos16 LineStart(int line) const override { return inner.LineStart(line); }

    // Public, so that a test can read or edit the text here without raising the counter.
    port::MemoryPort inner;
    // Mutable because Text and Read are const. Nothing in the class sets it back, so a test that
    // measures one step compares it before and after.
    mutable int wholeReads = 0;
};

}  // namespace tamsor::support
