// CSV and TSV: a lenient reader that never rejects input below the row limit, and an
// RFC 4180 writer.
#include "document/delimited.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::document {

namespace {

// One physical line of the input: its content [begin, end) without the line end, and where
// the next line starts. hasBreak tells whether an LF ended it.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
    bool hasBreak;
};

Line LineAt(std::string_view text, std::size_t pos) {
    const void* lf = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const std::size_t eol =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data())
                      : text.size();
    std::size_t end = eol;
    // CR LF counts as one LF, and a CR ending the last line is dropped too.
    if (end > pos && text[end - 1] == '\r') --end;
    return {pos, end, lf != nullptr ? eol + 1 : eol, lf != nullptr};
}

std::size_t Find(std::string_view text, char c, std::size_t from, std::size_t to) {
    const void* p = std::memchr(text.data() + from, c, to - from);
    return p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : to;
}

}  // namespace

std::size_t NextRecordStart(std::string_view text, std::size_t pos) {
    // Blank lines produce no record: a line holding nothing but its line end.
    while (pos < text.size()) {
        if (text[pos] == '\n') {
            ++pos;
        } else if (text[pos] == '\r' && (pos + 1 == text.size() || text[pos + 1] == '\n')) {
            pos += 2;
        } else {
            return pos;
        }
    }
    return text.size();
}

namespace {

// Fields of the record being read, as a list of strings.
class StringFields {
public:
    explicit StringFields(std::vector<std::string>& record) : record_(record) { record_.clear(); }
    void Start() { record_.emplace_back(); }
    void Append(std::string_view bytes) { record_.back().append(bytes); }
    void Append(char c) { record_.back().push_back(c); }
    void End() {}
    void Whole(std::string_view field) { record_.emplace_back(field); }

private:
    std::vector<std::string>& record_;
};

// Fields of the record being read, added as a new last row.
class RowFields {
public:
    explicit RowFields(Rows& rows) : rows_(rows) { rows_.StartRow(); }
    void Start() {}
    void Append(std::string_view bytes) { rows_.Append(bytes); }
    void Append(char c) { rows_.Append(c); }
    void End() { rows_.EndField(); }
    void Whole(std::string_view field) { rows_.AddField(field); }

private:
    Rows& rows_;
};

template <class Fields>
RecordExtent ReadInto(std::string_view text, std::size_t begin, bool tsv, Fields&& out,
                      std::vector<FieldExtent>* extents) {
    const char sep = tsv ? '\t' : ',';
    if (extents) extents->clear();
    Line line = LineAt(text, begin);
    std::size_t p = line.begin;
    std::size_t fieldEnd = p;
    bool recordDone = false;
    while (!recordDone) {
        const std::size_t fieldBegin = p;
        if (p < line.end && text[p] == '"') {
            out.Start();
            ++p;
            // After a stray quote the field has left its quotes: a separator or the line
            // end now ends it, so one stray quote cannot swallow the rest of the file.
            bool stray = false;
            for (;;) {
                const std::size_t q = Find(text, '"', p, line.end);
                if (stray) {
                    const std::size_t s = Find(text, sep, p, q);
                    if (s < q || q == line.end) {
                        out.Append(text.substr(p, s - p));
                        fieldEnd = s;
                        if (s < line.end) {
                            p = s + 1;
                        } else {
                            recordDone = true;
                        }
                        break;
                    }
                }
                out.Append(text.substr(p, q - p));
                if (q < line.end) {
                    const std::size_t after = q + 1;
                    if (after == line.end) {
                        recordDone = true;
                        p = after;
                        fieldEnd = after;
                        break;
                    }
                    if (text[after] == sep) {
                        p = after + 1;
                        fieldEnd = after;
                        break;
                    }
                    // A doubled quote stands for one; a quote before anything else is
                    // kept as it is (lenient quotes).
                    out.Append('"');
                    if (text[after] == '"') {
                        p = after + 1;
                    } else {
                        p = after;
                        stray = true;
                    }
                    continue;
                }
                // The quoted field goes on past the end of this line.
                if (!line.hasBreak) {
                    recordDone = true;
                    fieldEnd = line.end;
                    break;
                }
                out.Append('\n');
                if (line.next >= text.size()) {  // input ends inside the quotes
                    line = {line.next, line.next, line.next, false};
                    recordDone = true;
                    fieldEnd = line.next;
                    break;
                }
                line = LineAt(text, line.next);
                p = line.begin;
            }
            out.End();
        } else {
            const std::size_t q = Find(text, sep, p, line.end);
            out.Whole(text.substr(p, q - p));
            fieldEnd = q;
            if (q < line.end) {
                p = q + 1;
            } else {
                recordDone = true;
            }
        }
        if (extents) extents->push_back({fieldBegin, fieldEnd});
    }
    return {begin, fieldEnd, line.next};
}

}  // namespace

RecordExtent ReadRecord(std::string_view text, std::size_t begin, bool tsv,
                        std::vector<std::string>& record, std::vector<FieldExtent>* extents) {
    return ReadInto(text, begin, tsv, StringFields(record), extents);
}

RecordExtent ReadRecord(std::string_view text, std::size_t begin, bool tsv, Rows& rows,
                        std::vector<FieldExtent>* extents) {
    return ReadInto(text, begin, tsv, RowFields(rows), extents);
}

void ReserveRows(Rows& rows, std::string_view text, bool tsv) {
    const char sep = tsv ? '\t' : ',';
    std::size_t lines = 1, seps = 0;
    for (const char c : text) {
        lines += c == '\n';
        seps += c == sep;
    }
    rows.Reserve(std::min(lines, kMaxRows + 1), seps + lines, text.size());
}

Result<Rows> ParseDelimited(std::string_view text, bool tsv) {
    Rows rows;
    if (text.size() > UINT32_MAX) return Error("text too large for rows");
    // Everything reserved at once and only touched as it is written.
    ReserveRows(rows, text, tsv);
    std::size_t pos = 0;
    while ((pos = NextRecordStart(text, pos)) < text.size()) {
        if (rows.size() == kMaxRows) return Error("row limit exceeded");
        pos = ReadRecord(text, pos, tsv, rows, nullptr).next;
    }
    return rows;
}

bool NeedsQuotes(std::string_view field, bool tsv) {
    const char sep = tsv ? '\t' : ',';
    if (field.empty()) return false;
    if (field == "\\.") return true;
    for (const char c : field) {
        if (c == sep || c == '"' || c == '\r' || c == '\n') return true;
    }
    return text::IsSpace(text::DecodeUtf8(field, 0).cp);
}

std::string WriteDelimited(const Rows& rows, bool tsv, std::string_view newline) {
    const char sep = tsv ? '\t' : ',';
    const bool crlf = newline == "\r\n";
    const bool cr = newline == "\r";
    // With CR as the newline every LF of the text becomes CR, line breaks inside quoted
    // fields included; writing CR right away saves a second pass.
    const std::string_view recordEnd = crlf ? "\r\n" : (cr ? "\r" : "\n");

    // First the exact size, so that the text is written once into memory touched once.
    std::size_t size = 0;
    for (const Rows::Row row : rows) {
        if (!row.empty()) size += row.size() - 1;
        for (const std::string_view field : row) {
            if (!NeedsQuotes(field, tsv)) {
                size += field.size();
                continue;
            }
            size += 2 + field.size();
            for (const char c : field) {
                if (c == '"') {
                    ++size;
                } else if (c == '\r' && crlf) {
                    --size;
                } else if (c == '\n') {
                    size += recordEnd.size() - 1;
                }
            }
        }
        size += recordEnd.size();
    }

    std::string out(size, '\0');
    char* w = out.data();
    const auto put = [&w](std::string_view piece) {
        std::memcpy(w, piece.data(), piece.size());
        w += piece.size();
    };
    for (const Rows::Row row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) *w++ = sep;
            const std::string_view field = row[i];
            if (!NeedsQuotes(field, tsv)) {
                put(field);
                continue;
            }
            *w++ = '"';
            for (const char c : field) {
                switch (c) {
                    case '"':
                        *w++ = '"';
                        *w++ = '"';
                        break;
                    case '\r':
                        if (!crlf) *w++ = '\r';  // CR LF mode writes each LF as CR LF
                        break;
                    case '\n':
                        put(recordEnd);
                        break;
                    default:
                        *w++ = c;
                }
            }
            *w++ = '"';
        }
        put(recordEnd);
    }
    return out;
}

}  // namespace tamsor::document
