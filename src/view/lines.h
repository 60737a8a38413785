// Logical lines of a text view: a line is what ends in a line break, whatever the number of
// screen rows the view breaks it into. The gutter and the footer number these.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tamsor::view {

/// The start positions of the logical lines of a control's text (UTF-16 units, one CR per line
/// break, as the rich edit control holds it), and the text's length. Kept current by patching
/// it with each edit (`replace`), so that nothing reads the whole text again after a key.
class LogicalLines {
public:
    LogicalLines() = default;
    explicit LogicalLines(std::u16string_view text) { assign(text); }

    /// Recounts the lines of `text`.
    void assign(std::u16string_view text);
    /// Counts `more`, the text that follows what was counted so far, one piece at a time (as a
    /// control streams its text out): a CR is a break; an LF right after a CR, also in the next
    /// piece, is the second half of that break and takes no position.
    void append(std::u16string_view more);
    /// The text's units [pos, pos + removed) were replaced by `inserted` (control form: CR
    /// breaks). Positions outside the text are clamped into it.
    void replace(long pos, long removed, std::u16string_view inserted);
    /// The same for an inserted text of `inserted` units known to hold no line break.
    void replace(long pos, long removed, long inserted);

    /// Number of lines: one more than the number of line breaks.
    int count() const { return static_cast<int>(starts_.size()); }
    /// Length of the text counted, in units.
    long length() const { return length_; }
    /// The line (from 0) that holds position `pos`; a position past the end is on the last line,
    /// a negative one on the first.
    int lineOf(long pos) const;
    /// The first position of line `line` (clamped into the lines).
    long startOf(int line) const;
    /// True when `pos` is the first position of a line.
    bool startsLine(long pos) const;
    /// Number of line breaks among the units [a, b).
    int breaksIn(long a, long b) const;

    bool operator==(const LogicalLines& other) const {
        return starts_ == other.starts_ && length_ == other.length_;
    }

private:
    /// Removes the breaks of [pos, pos + removed) and moves the starts after it by `delta`;
    /// gives the index where starts inside the replacement go.
    std::size_t cut(long& pos, long removed, long inserted);

    std::vector<long> starts_{0};
    long length_ = 0;
    bool afterCr_ = false;  ///< append: the last unit counted was a CR
};

/// The numbers the gutter shows beside screen rows whose first positions are `rowStarts`
/// (in order): the logical line's number, from 1, on the row where the line begins, and 0 (no
/// number) on the rows that continue a wrapped line.
std::vector<int> GutterRowNumbers(const LogicalLines& lines, std::span<const long> rowStarts);

/// Number of decimal digits of `n` (1 for 0 and below).
int DecimalDigits(int n);

}  // namespace tamsor::view
