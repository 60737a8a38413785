// CSV and TSV: a lenient reader that never rejects input below the row limit, and an
// RFC 4180 writer.
#include "document/delimited.h"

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

Result<Rows> ParseDelimited(std::string_view text, bool tsv) {
    const char sep = tsv ? '\t' : ',';
    Rows rows;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line = LineAt(text, pos);
        if (line.begin == line.end) {  // blank lines produce no record
            pos = line.next;
            continue;
        }
        std::vector<std::string> record;
        std::size_t p = line.begin;
        bool recordDone = false;
        while (!recordDone) {
            if (p < line.end && text[p] == '"') {
                std::string field;
                ++p;
                for (;;) {
                    const std::size_t q = Find(text, '"', p, line.end);
                    field.append(text, p, q - p);
                    if (q < line.end) {
                        const std::size_t after = q + 1;
                        if (after == line.end) {
                            recordDone = true;
                            p = after;
                            break;
                        }
                        if (text[after] == sep) {
                            p = after + 1;
                            break;
                        }
                        // A doubled quote stands for one; a quote before anything else is
                        // kept as it is (lenient quotes).
                        field.push_back('"');
                        p = text[after] == '"' ? after + 1 : after;
                        continue;
                    }
                    // The quoted field goes on past the end of this line.
                    if (!line.hasBreak) {
                        recordDone = true;
                        break;
                    }
                    field.push_back('\n');
                    if (line.next >= text.size()) {  // input ends inside the quotes
                        line = {line.next, line.next, line.next, false};
                        recordDone = true;
                        break;
                    }
                    line = LineAt(text, line.next);
                    p = line.begin;
                }
                record.push_back(std::move(field));
            } else {
                const std::size_t q = Find(text, sep, p, line.end);
                record.emplace_back(text.substr(p, q - p));
                if (q < line.end) {
                    p = q + 1;
                } else {
                    recordDone = true;
                }
            }
        }
        rows.push_back(std::move(record));
        if (rows.size() > kMaxRows) return Error("row limit exceeded");
        pos = line.next;
    }
    return rows;
}

namespace {

bool NeedsQuotes(std::string_view field, char sep) {
    if (field.empty()) return false;
    if (field == "\\.") return true;
    for (const char c : field) {
        if (c == sep || c == '"' || c == '\r' || c == '\n') return true;
    }
    return text::IsSpace(text::DecodeUtf8(field, 0).cp);
}

}  // namespace

std::string WriteDelimited(const Rows& rows, bool tsv, std::string_view newline) {
    const char sep = tsv ? '\t' : ',';
    const bool crlf = newline == "\r\n";
    const bool cr = newline == "\r";
    // With CR as the newline every LF of the text becomes CR, line breaks inside quoted
    // fields included; writing CR right away saves a second pass.
    const std::string_view recordEnd = crlf ? "\r\n" : (cr ? "\r" : "\n");
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out.push_back(sep);
            const std::string& field = row[i];
            if (!NeedsQuotes(field, sep)) {
                out += field;
                continue;
            }
            out.push_back('"');
            for (const char c : field) {
                switch (c) {
                    case '"': out += "\"\""; break;
                    case '\r':
                        if (!crlf) out.push_back('\r');  // CR LF mode writes each LF as CR LF
                        break;
                    case '\n': out += recordEnd; break;
                    default: out.push_back(c);
                }
            }
            out.push_back('"');
        }
        out += recordEnd;
    }
    return out;
}

}  // namespace tamsor::document
