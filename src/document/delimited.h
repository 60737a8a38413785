// CSV and TSV text to rows of fields and back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "document/document.h"

namespace tamsor::document {

inline constexpr std::size_t kMaxRows = 250000;

/// Reads CSV (or TSV when tsv) leniently; fails only with "row limit exceeded" (or "text too
/// large for rows" past 4 GiB).
Result<Rows> ParseDelimited(std::string_view text, bool tsv);

/// Reserves in rows what reading text can take at most: a row per line, a field per separator
/// and line, the bytes of the text. Reserved memory is not touched until written.
void ReserveRows(Rows& rows, std::string_view text, bool tsv);

/// Where one field lies in the text: its bytes as written, quotes included.
struct FieldExtent {
    std::size_t begin;
    std::size_t end;
    friend bool operator==(const FieldExtent&, const FieldExtent&) = default;
};

/// Where one record lies: from its first byte to the end of its last field (its line end not
/// included), and where reading goes on after its line end.
struct RecordExtent {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

/// The start of the record at or after `pos` (a line start), skipping blank lines; text.size()
/// when no record follows.
std::size_t NextRecordStart(std::string_view text, std::size_t pos);

/// Reads the one record that starts at `begin` (a line start that is not blank) by the rules of
/// ParseDelimited into `record`, and, when asked, where each of its fields lies.
RecordExtent ReadRecord(std::string_view text, std::size_t begin, bool tsv,
                        std::vector<std::string>& record, std::vector<FieldExtent>* extents);
/// The same, adding the record to rows as their last row.
RecordExtent ReadRecord(std::string_view text, std::size_t begin, bool tsv, Rows& rows,
                        std::vector<FieldExtent>* extents);

/// True when the writer puts the field in quotes: it holds the separator, a quote, a CR or an
/// LF, is exactly "\\.", or starts with white space.
bool NeedsQuotes(std::string_view field, bool tsv);

/// Writes rows with RFC 4180 quoting; record ends are CR LF for "\r\n", else LF (CR for "\r").
std::string WriteDelimited(const Rows& rows, bool tsv, std::string_view newline);

}  // namespace tamsor::document
