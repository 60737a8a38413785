// The Emacs mode's text: UTF-16 units counted exactly as the rich edit control counts them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tamsor::emacs {

/// A position counted in UTF-16 units of the rich-text form: the control's character position.
using Pos16 = std::int32_t;

/// Letters (L), numbers (N), marks (M) and "_"; everything else separates words.
bool wordChar(char32_t c);

/// The result of Search: the units [start, end) of the match when found.
struct Match {
    Pos16 start = 0;
    Pos16 end = 0;
    bool found = false;
    friend bool operator==(const Match&, const Match&) = default;
};

/// The text of a document view in rich-text form: every line break is one CR (13), as the
/// control counts it. Positions run from 0 to Length(); no operation below returns a position
/// between the halves of a surrogate pair.
class Text {
public:
    Text() = default;
    /// Takes units already in rich-text form (CR LF and lone LF turned into CR by the caller).
    explicit Text(std::u16string units) : units_(std::move(units)) {}

    std::u16string_view units() const { return units_; }
    /// Gives up the units and their memory (the text is empty afterwards): to be filled again
    /// without fresh memory.
    std::u16string Release() { return std::move(units_); }
    /// Patches the units [start, end) with `text` (clamped like the control does), so that an
    /// engine keeps its copy true after its own edit without reading the whole text again.
    void Replace(Pos16 start, Pos16 end, std::u16string_view text);
    Pos16 Length() const { return static_cast<Pos16>(units_.size()); }

    /// The character at a position: a valid surrogate pair decoded, a surrogate followed by
    /// anything else U+FFFD, a surrogate at the very end or any other unit as it is.
    /// Positions outside the text give 0.
    char32_t CharAt(Pos16 pos) const;

    /// After the character at pos (+2 over a valid pair); Length() at or past the end.
    Pos16 Next(Pos16 pos) const;
    /// Before pos (-2 when the two units before form a valid pair); 0 at or before 0, and
    /// Length() for positions past the end.
    Pos16 Prev(Pos16 pos) const;
    /// pos limited to 0 … Length() and moved to the start of a pair it falls inside.
    Pos16 Clamp(Pos16 pos) const;
    /// Just after the nearest CR before pos, or 0.
    Pos16 LineStart(Pos16 pos) const;
    /// The next CR at or after pos, or Length().
    Pos16 LineEnd(Pos16 pos) const;
    /// The units [start, end) as UTF-8; lone surrogates become U+FFFD.
    std::string Slice(Pos16 start, Pos16 end) const;
    /// Display column of pos in its line: tabs reach the next multiple of 8, every other
    /// character (wide ones too) counts 1.
    std::int64_t Column(Pos16 pos) const;
    /// Moves `lines` lines down (negative: up) and then to the goal column in that line.
    /// Down from the last line gives Length(), up from the first gives 0.
    Pos16 Vertical(Pos16 pos, std::int64_t lines, std::int64_t goal) const;
    /// Forward: to the end of the next word. Backward: to the start of the previous word.
    Pos16 Word(Pos16 pos, bool forward) const;
    /// Case-insensitive search (simple lower-case mapping) for a needle of code points.
    /// Forward: the first match starting at or after `start`. Backward: the nearest match
    /// before `start` that also ends at or before it. Linear in the text and needle.
    Match Search(std::u32string_view needle, Pos16 start, bool backward) const;

private:
    std::u16string units_;
};

}  // namespace tamsor::emacs
