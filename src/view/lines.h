// Logical lines of a text view that wraps: a line is what ends in a line break, whatever the
// number of screen rows the view breaks it into. The gutter and the footer number these.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tamsor::view {

/// The start positions of the logical lines of a control's text (UTF-16 units, one CR per line
/// break, as the rich edit control holds it).
class LogicalLines {
public:
    LogicalLines() = default;
    explicit LogicalLines(std::u16string_view text) { assign(text); }

    /// Recounts the lines of `text`.
    void assign(std::u16string_view text);
    /// Number of lines: one more than the number of line breaks.
    int count() const { return static_cast<int>(starts_.size()); }
    /// The line (from 0) that holds position `pos`; a position past the end is on the last line,
    /// a negative one on the first.
    int lineOf(long pos) const;
    /// The first position of line `line` (clamped into the lines).
    long startOf(int line) const;
    /// True when `pos` is the first position of a line.
    bool startsLine(long pos) const;

private:
    std::vector<long> starts_{0};
};

/// The numbers the gutter shows beside screen rows whose first positions are `rowStarts`
/// (in order): the logical line's number, from 1, on the row where the line begins, and 0 (no
/// number) on the rows that continue a wrapped line.
std::vector<int> GutterRowNumbers(const LogicalLines& lines, std::span<const long> rowStarts);

/// Number of decimal digits of `n` (1 for 0 and below).
int DecimalDigits(int n);

}  // namespace tamsor::view
