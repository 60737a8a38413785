// The table model: reading with record starts, captions and widths, and the lossless
// write-back of one cell.
#include "table/table.h"

#include <algorithm>
#include <cstdint>

#include "document/delimited.h"

namespace tamsor::table {

using document::FieldExtent;
using document::RecordExtent;
using document::Rows;

std::string ColumnCaption(int column) {
    std::string caption;
    for (int j = column; j >= 0; j = j / 26 - 1) {
        caption.insert(caption.begin(), static_cast<char>('A' + j % 26));
    }
    return caption;
}

int ColumnWidth(int zoom) {
    return kColumnWidth * zoom / 100;
}

int RescaledColumnWidth(int width, int previousZoom, int currentZoom) {
    if (previousZoom <= 0 || currentZoom <= 0) return width;
    const long long scaled =
        (static_cast<long long>(width) * currentZoom + previousZoom / 2) / previousZoom;
    return static_cast<int>(std::min<long long>(scaled, kMaxColumnWidth));
}

std::size_t ColumnCount(const Rows& rows) {
    std::size_t most = 1;
    for (const auto& row : rows) most = std::max(most, row.size());
    return std::min(most, kMaxShownColumns);
}

Result<Parsed> Read(std::string_view text, bool tsv) {
    // The same reading as ParseDelimited's (its reserve included), keeping each record's start.
    Parsed parsed;
    if (text.size() > UINT32_MAX) return Error("text too large for rows");
    document::ReserveRows(parsed.rows, text, tsv);
    std::size_t pos = 0;
    while ((pos = document::NextRecordStart(text, pos)) < text.size()) {
        if (parsed.rows.size() == document::kMaxRows) return Error("row limit exceeded");
        parsed.layout.starts.push_back(pos);
        pos = document::ReadRecord(text, pos, tsv, parsed.rows, nullptr).next;
    }
    return parsed;
}

namespace {

// CR LF and lone CR as LF: the form the reader gives line breaks inside a field.
std::string BreaksAsLf(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\r') {
            out.push_back(value[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    }
    return out;
}

// A whole record as the writer writes it, without its record end.
std::string WrittenRecord(const std::vector<std::string>& row, bool tsv,
                          std::string_view lineBreak) {
    if (row.size() == 1 && row[0].empty()) return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out.push_back(tsv ? '\t' : ',');
        out += QuoteField(row[i], tsv, lineBreak);
    }
    return out;
}

}  // namespace

std::string QuoteField(std::string_view value, bool tsv, std::string_view lineBreak) {
    if (!document::NeedsQuotes(value, tsv)) return std::string(value);
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            out += "\"\"";
        } else if (c == '\r' || c == '\n') {
            out += lineBreak;
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

CellCommit Sheet::Commit(std::size_t row, std::size_t column, std::string_view value) {
    if (row >= rows.size() || row >= layout.starts.size()) return {};
    std::string v = BreaksAsLf(value);
    const std::vector<std::string> current = rows[row].Strings();
    if (column < current.size() ? current[column] == v : v.empty()) return {};

    std::vector<std::string> want = current;
    if (column >= want.size()) want.resize(column + 1);
    want[column] = v;
    std::size_t wantBytes = 0;
    for (const std::string& field : want) wantBytes += field.size();
    if (!rows.Fits(want.size(), wantBytes)) return {};

    const std::size_t start = layout.starts[row];
    std::vector<std::string> fields;
    std::vector<FieldExtent> extents;
    const RecordExtent record = document::ReadRecord(text, start, tsv, fields, &extents);

    // The cell's own bytes, or the row's end for a cell beyond it.
    std::size_t begin = record.end, end = record.end;
    std::string piece;
    if (column < extents.size()) {
        begin = extents[column].begin;
        end = extents[column].end;
        piece = want.size() == 1 && v.empty() ? std::string("\"\"") : QuoteField(v, tsv, lineBreak);
    } else {
        piece.assign(column - extents.size() + 1, tsv ? '\t' : ',');
        piece += QuoteField(v, tsv, lineBreak);
    }

    // The record read again must be the wanted row and end at the same line end; a record the
    // splice would not give that (a quote left open at the end of the text) is written whole.
    const auto readsBack = [&](std::size_t next) {
        const RecordExtent again = document::ReadRecord(text, start, tsv, fields, nullptr);
        return fields == want && again.next == next;
    };
    const std::string removed = text.substr(begin, end - begin);
    text.replace(begin, end - begin, piece);
    const std::size_t nextAfter = record.next - (end - begin) + piece.size();
    if (!readsBack(nextAfter)) {
        text.replace(begin, piece.size(), removed);
        begin = start;
        end = record.end;
        piece = WrittenRecord(want, tsv, lineBreak);
        const std::string whole = text.substr(begin, end - begin);
        text.replace(begin, end - begin, piece);
        if (!readsBack(record.next - (end - begin) + piece.size())) {
            text.replace(begin, piece.size(), whole);
            return {};
        }
    }

    rows.SetRow(row, want);
    const std::size_t removedSize = end - begin;
    if (piece.size() != removedSize) {
        for (std::size_t k = row + 1; k < layout.starts.size(); ++k) {
            layout.starts[k] = layout.starts[k] - removedSize + piece.size();
        }
    }
    return {true, begin, removedSize, piece.size()};
}

}  // namespace tamsor::table
