// The table view's model of a CSV or TSV text: the rows the grid shows, where each record lies in
// the text, and the write-back of one edited cell as a splice of that cell's bytes. Nothing the
// user did not edit changes: unneeded quotes, blank lines, the final line break (or its
// absence) and the line ends of every other record keep their bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "document/document.h"

namespace tamsor::table {

/// The grid shows at most this many rows and columns; the rest stays in the data.
inline constexpr std::size_t kMaxShownRows = 20000;
inline constexpr std::size_t kMaxShownColumns = 256;
/// Column width at 100 % zoom, in pixels.
inline constexpr int kColumnWidth = 140;
/// The widest column a list view takes.
inline constexpr int kMaxColumnWidth = 32767;

/// Spreadsheet letters of column `column` (from 0): A … Z, AA … AZ, BA …; empty for a negative
/// column.
std::string ColumnCaption(int column);

/// Width of a newly built column at `zoom` percent: 140 × zoom / 100.
int ColumnWidth(int zoom);

/// A column width after the zoom moved from `previousZoom` to `currentZoom`, rounded, at most
/// 32767; unchanged when either zoom is not positive.
int RescaledColumnWidth(int width, int previousZoom, int currentZoom);

/// Columns of the grid for these rows: the most fields of any row, at least 1, at most 256.
std::size_t ColumnCount(const document::Rows& rows);

/// Where each row of the data starts in the text (a byte offset), in row order.
struct Layout {
    std::vector<std::size_t> starts;
};

struct Parsed {
    document::Rows rows;
    Layout layout;
};

/// Reads a text by the rules of document::ParseDelimited (the same rows, the same row limit and
/// error) and keeps where each record starts.
Result<Parsed> Read(std::string_view text, bool tsv);

/// A field as the writer writes it: bare, or in quotes with quotes doubled when
/// document::NeedsQuotes; line breaks inside the value are written as `lineBreak`.
std::string QuoteField(std::string_view value, bool tsv, std::string_view lineBreak);

/// What committing a cell did to the text: the bytes [begin, begin + removed) were replaced by
/// `inserted` bytes. Nothing when `changed` is false.
struct CellCommit {
    bool changed = false;
    std::size_t begin = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
};

/// The text, its rows and where they lie, kept in step: a committed cell is written into the
/// text at once, touching only that cell's bytes (or, for a cell beyond a short row's end, only
/// that row's end).
struct Sheet {
    std::string& text;
    document::Rows& rows;
    Layout& layout;
    bool tsv = false;
    /// How a line break inside a value is written into the text.
    std::string_view lineBreak = "\n";

    /// Stores `value` (CR LF and CR read as LF) in the cell at `row`, `column`. A row outside the
    /// data, or a value equal to the cell's (an empty value beyond the row's end included),
    /// changes nothing. A cell beyond the row's end pads that row with empty fields. The cell is
    /// quoted as the writer quotes it; a row left with one empty field is written as two quotes
    /// so that it stays a row when the text is read again.
    CellCommit Commit(std::size_t row, std::size_t column, std::string_view value);
};

}  // namespace tamsor::table
