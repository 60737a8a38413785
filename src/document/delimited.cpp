// CSV and TSV: a lenient reader that never rejects input below the row limit, and an
// RFC 4180 writer.
#include "document/delimited.h"

#include <algorithm>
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

RecordExtent ReadRecord(std::string_view text, std::size_t begin, bool tsv,
                        std::vector<std::string>& record, std::vector<FieldExtent>* extents) {
    const char sep = tsv ? '\t' : ',';
    record.clear();
    if (extents) extents->clear();
    Line line = LineAt(text, begin);
    std::size_t p = line.begin;
    std::size_t fieldEnd = p;
    bool recordDone = false;
    while (!recordDone) {
        const std::size_t fieldBegin = p;
        if (p < line.end && text[p] == '"') {
            std::string field;
            ++p;
            // After a stray quote the field has left its quotes: a separator or the line
            // end now ends it, so one stray quote cannot swallow the rest of the file.
            bool stray = false;
            for (;;) {
                const std::size_t q = Find(text, '"', p, line.end);
                if (stray) {
                    const std::size_t s = Find(text, sep, p, q);
                    if (s < q || q == line.end) {
                        field.append(text, p, s - p);
                        fieldEnd = s;
                        if (s < line.end) {
                            p = s + 1;
                        } else {
                            recordDone = true;
                        }
                        break;
                    }
                }
                field.append(text, p, q - p);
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
                    field.push_back('"');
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
                field.push_back('\n');
                if (line.next >= text.size()) {  // input ends inside the quotes
                    line = {line.next, line.next, line.next, false};
                    recordDone = true;
                    fieldEnd = line.next;
                    break;
                }
                line = LineAt(text, line.next);
                p = line.begin;
            }
            record.push_back(std::move(field));
        } else {
            const std::size_t q = Find(text, sep, p, line.end);
            record.emplace_back(text.substr(p, q - p));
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

Result<Rows> ParseDelimited(std::string_view text, bool tsv) {
    Rows rows;
    // Records are at most the lines: room for them at once spares the copies of growing.
    std::size_t lines = 1;
    for (const char *p = text.data(), *end = p + text.size(); p < end; ++lines) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (lf == nullptr) break;
        p = static_cast<const char*>(lf) + 1;
    }
    rows.reserve(std::min(lines, kMaxRows + 1));
    std::size_t pos = 0;
    std::vector<std::string> record;
    while ((pos = NextRecordStart(text, pos)) < text.size()) {
        if (!rows.empty()) record.reserve(rows.back().size());  // rows tend to be alike
        pos = ReadRecord(text, pos, tsv, record, nullptr).next;
        rows.push_back(std::move(record));
        record = {};
        if (rows.size() > kMaxRows) return Error("row limit exceeded");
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
    for (const auto& row : rows) {
        if (!row.empty()) size += row.size() - 1;
        for (const std::string& field : row) {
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
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) *w++ = sep;
            const std::string& field = row[i];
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
