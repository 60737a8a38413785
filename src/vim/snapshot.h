// The engine's view of the text model: the same questions as Text, asked and answered in the
// typed units of units.h, and the one place where the engine patches its snapshot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vim/text.h"
#include "vim/units.h"

namespace tamsor::vim {

/// A half-open range [start, end) of code-point positions.
struct CpSpan {
    Cp start;
    Cp end;
    bool empty() const { return start == end; }
    friend bool operator==(const CpSpan&, const CpSpan&) = default;
};

/// A half-open range of control positions (the CHARRANGE of a rectangle row).
struct U16Span {
    U16 start;
    U16 end;
    friend bool operator==(const U16Span&, const U16Span&) = default;
};

class Snapshot {
public:
    explicit Snapshot(Text text) : text_(std::move(text)) {}

    const Text& text() const { return text_; }

    Cp Size() const { return text_.Size(); }
    U16 ToUtf16(Cp pos) const { return text_.ToUtf16(pos.get()); }
    Cp Index(U16 pos) const { return text_.Index(pos.get()); }
    std::int64_t Row(Cp pos) const { return text_.Row(pos.get()); }
    std::int64_t LineCount() const { return text_.LineCount(); }
    std::int64_t LastRow() const { return text_.LineCount() - 1; }
    Cp RowStart(std::int64_t row) const { return text_.RowStart(row); }
    Cp RowEnd(std::int64_t row) const { return text_.RowEnd(row); }
    Cp Next(Cp pos) const { return text_.Next(pos.get()); }
    Cp Prev(Cp pos) const { return text_.Prev(pos.get()); }
    Cp Normal(Cp pos) const { return text_.Normal(pos.get()); }
    Cp First(Cp start, Cp end) const { return text_.First(start.get(), end.get()); }
    Col Column(Cp pos) const { return text_.Column(pos.get()); }
    Cp At(std::int64_t row, Col column) const { return text_.At(row, column.get()); }
    Cp Clamp(Cp pos) const { return pos < 0 ? Cp(0) : pos > Size() ? Size() : pos; }
    /// The code point at a position below the end.
    char32_t Char(Cp pos) const { return text_.Char(pos.get()); }
    bool IsBlank(Cp pos) const { return pos < Size() && wordClass(Char(pos)) == 0; }

    Cp Motion(Cp pos, MotionName name, std::int64_t count, bool counted, Col goal) const {
        return text_.Motion(pos.get(), name, count, counted, goal.get());
    }
    Cp WordChangeEnd(Cp pos, std::int64_t count) const {
        return text_.WordChangeEnd(pos.get(), count);
    }
    std::vector<CpSpan> Selection(SelectionKind kind, Cp anchor, Cp head) const {
        return typed(text_.Selection(kind, anchor.get(), head.get()));
    }
    std::vector<CpSpan> Block(Cp anchor, Cp head, Col headColumn) const {
        return typed(text_.Block(anchor.get(), head.get(), headColumn.get()));
    }

    /// The code points [start, end), clamped.
    std::u32string Slice(Cp start, Cp end) const {
        std::u32string out;
        const Cp s = Clamp(start);
        const Cp e = Clamp(end);
        if (e > s) out.reserve(static_cast<std::size_t>(e - s));
        for (Cp p = s; p < e; p += 1) out.push_back(Char(p));
        return out;
    }

    void Patch(Cp start, Cp end, std::u32string_view with) {
        text_.Patch(start.get(), end.get(), with);
    }
    /// Builds the snapshot again from units in pieces, in its own memory (Text::Clear).
    void Clear(std::size_t expected) { text_.Clear(expected); }
    void Append16(std::u16string_view units) { text_.Append16(units); }
    void Finish() { text_.Finish(); }

    friend bool operator==(const Snapshot& a, const Snapshot& b) { return a.text_ == b.text_; }

private:
    static std::vector<CpSpan> typed(const std::vector<Span>& spans) {
        std::vector<CpSpan> out;
        out.reserve(spans.size());
        for (const Span& s : spans) out.push_back({s.Start, s.End});
        return out;
    }

    Text text_;
};

}  // namespace tamsor::vim
