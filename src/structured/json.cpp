// One strict JSON reader (RFC 8259) that hands its tokens, byte for byte, to the re-indenter
// and the compactor, and the JSONL record operations built on them.
#include "structured/json.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "structured/bounded_output.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::structured {
namespace {

enum class Tok { Open, Close, Comma, Colon, Scalar };

bool isJSONSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "line L, column C" for a byte offset; columns count code points from 1.
std::string where(std::string_view s, std::size_t pos) {
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < pos; ++i) {
        if (s[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < pos; i += text::DecodeUtf8(s, i).len) ++column;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string quoted(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out.push_back('\'');
    out.append(bytes);
    out.push_back('\'');
    return out;
}

// The character at pos as an error message shows it.
std::string describe(std::string_view s, std::size_t pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    char buf[32];
    if (c >= 0x20 && c < 0x7F) return quoted(s.substr(pos, 1));
    if (c < 0x80) {
        std::snprintf(buf, sizeof buf, "U+%04X", c);
        return buf;
    }
    const text::Decoded d = text::DecodeUtf8(s, pos);
    if (d.cp == text::kReplacement && d.len == 1) {
        std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
        return buf;
    }
    std::snprintf(buf, sizeof buf, " (U+%04X)", static_cast<unsigned>(d.cp));
    return quoted(s.substr(pos, d.len)).append(buf);
}

Error invalidAt(std::string_view s, std::size_t pos, std::string_view context) {
    return Error("invalid character " + describe(s, pos) + " " + std::string(context) + " at " +
                 where(s, pos));
}

Error endAt(std::string_view s, std::size_t pos) {
    return Error("unexpected end of input at " + where(s, pos));
}

// Why a scan ended without a value: a syntax error, or the visitor asked to stop.
struct ScanFailure {
    std::optional<Error> error;  // empty when the visitor stopped the scan
};

// Scans one JSON value at the start of s (after optional white space), calling
// visit(Tok, bytes) for every token; visit returns false to stop. On success end is the
// offset just past the value; everything after it is white space.
template <class Visit>
std::optional<ScanFailure> scanJSON(std::string_view s, std::size_t& end, Visit visit) {
    enum class State { Value, ValueOrClose, Key, KeyOrClose, Colon, AfterValue };
    const std::size_t n = s.size();
    std::vector<char> stack;  // '{' or '[' per open container; explicit, so depth costs no stack
    State state = State::Value;
    std::size_t i = 0;

    auto fail = [](Error e) { return std::optional<ScanFailure>(ScanFailure{std::move(e)}); };
    const auto stopped = std::optional<ScanFailure>(ScanFailure{});

    // Finds the end of the string, number or literal starting at i, or reports its error.
    auto scalarEnd = [&](std::size_t& j) -> std::optional<Error> {
        j = i;
        const char c = s[i];
        if (c == '"') {
            ++j;
            for (;;) {
                if (j == n) return endAt(s, j);
                const auto b = static_cast<unsigned char>(s[j]);
                if (b == '"') {
                    ++j;
                    return std::nullopt;
                }
                if (b < 0x20) return invalidAt(s, j, "in string literal");
                if (b != '\\') {
                    ++j;
                    continue;
                }
                if (j + 1 == n) return endAt(s, j + 1);
                switch (s[j + 1]) {
                    case '"':
                    case '\\':
                    case '/':
                    case 'b':
                    case 'f':
                    case 'n':
                    case 'r':
                    case 't':
                        j += 2;
                        break;
                    case 'u':
                        for (std::size_t k = j + 2; k < j + 6; ++k) {
                            if (k == n) return endAt(s, k);
                            if (!isHex(s[k])) {
                                return invalidAt(s, k, "in \\u hexadecimal character escape");
                            }
                        }
                        j += 6;
                        break;
                    default:
                        return invalidAt(s, j + 1, "in string escape code");
                }
            }
        }
        if (c == '-' || isDigit(c)) {
            if (s[j] == '-') ++j;
            if (j == n) return endAt(s, j);
            if (s[j] == '0') {
                ++j;
            } else if (isDigit(s[j])) {
                while (j < n && isDigit(s[j])) ++j;
            } else {
                return invalidAt(s, j, "in numeric literal");
            }
            if (j < n && s[j] == '.') {
                ++j;
                if (j == n) return endAt(s, j);
                if (!isDigit(s[j]))
                    return invalidAt(s, j, "after decimal point in numeric literal");
                while (j < n && isDigit(s[j])) ++j;
            }
            if (j < n && (s[j] == 'e' || s[j] == 'E')) {
                ++j;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                if (j == n) return endAt(s, j);
                if (!isDigit(s[j])) return invalidAt(s, j, "in exponent of numeric literal");
                while (j < n && isDigit(s[j])) ++j;
            }
            return std::nullopt;
        }
        const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
        for (std::size_t k = 0; k < word.size(); ++k, ++j) {
            if (j == n) return endAt(s, j);
            if (s[j] != word[k]) {
                return invalidAt(s, j,
                                 "in literal " + std::string(word) + " (expecting " +
                                     quoted(word.substr(k, 1)) + ")");
            }
        }
        return std::nullopt;
    };

    for (;;) {
        if (state == State::AfterValue && stack.empty()) {
            end = i;
            while (i < n && isJSONSpace(s[i])) ++i;
            if (i < n) return fail(invalidAt(s, i, "after top-level value"));
            return std::nullopt;
        }
        while (i < n && isJSONSpace(s[i])) ++i;
        if (i == n) return fail(endAt(s, i));
        const char c = s[i];

        if ((state == State::ValueOrClose && c == ']') ||
            (state == State::KeyOrClose && c == '}') ||
            (state == State::AfterValue && c == (stack.back() == '{' ? '}' : ']'))) {
            if (!visit(Tok::Close, s.substr(i, 1))) return stopped;
            stack.pop_back();
            ++i;
            state = State::AfterValue;
            continue;
        }
        switch (state) {
            case State::Value:
            case State::ValueOrClose:
                if (c == '{' || c == '[') {
                    if (!visit(Tok::Open, s.substr(i, 1))) return stopped;
                    stack.push_back(c);
                    ++i;
                    state = c == '{' ? State::KeyOrClose : State::ValueOrClose;
                    continue;
                }
                if (c != '"' && c != '-' && !isDigit(c) && c != 't' && c != 'f' && c != 'n') {
                    return fail(invalidAt(s, i, "looking for beginning of value"));
                }
                break;
            case State::Key:
            case State::KeyOrClose:
                if (c != '"')
                    return fail(invalidAt(s, i, "looking for beginning of object key string"));
                break;
            case State::Colon:
                if (c != ':') return fail(invalidAt(s, i, "after object key"));
                if (!visit(Tok::Colon, s.substr(i, 1))) return stopped;
                ++i;
                state = State::Value;
                continue;
            case State::AfterValue:
                if (c != ',') {
                    return fail(invalidAt(s, i,
                                          stack.back() == '{' ? "after object key:value pair"
                                                              : "after array element"));
                }
                if (!visit(Tok::Comma, s.substr(i, 1))) return stopped;
                ++i;
                state = stack.back() == '{' ? State::Key : State::Value;
                continue;
        }
        std::size_t j = 0;
        if (auto e = scalarEnd(j)) return fail(std::move(*e));
        if (!visit(Tok::Scalar, s.substr(i, j - i))) return stopped;
        i = j;
        state =
            (state == State::Key || state == State::KeyOrClose) ? State::Colon : State::AfterValue;
    }
}

// The pretty-printer's layout over the token stream, writing into a sink.
template <class Sink>
class Layout {
public:
    Layout(Sink& out, std::string_view indent) : out_(out), indent_(indent) {}

    bool operator()(Tok t, std::string_view bytes) {
        if (openPending_) {
            openPending_ = false;
            if (t == Tok::Close) return out_.put(bytes);  // an empty container stays {} or []
            ++depth_;
            if (!newline()) return false;
        }
        switch (t) {
            case Tok::Open:
                openPending_ = true;
                return out_.put(bytes);
            case Tok::Close:
                --depth_;
                return newline() && out_.put(bytes);
            case Tok::Comma:
                return out_.put(bytes) && newline();
            case Tok::Colon:
                return out_.put(": ");
            case Tok::Scalar:
                return out_.put(bytes);
        }
        return false;
    }

private:
    bool newline() { return out_.put('\n') && out_.putRepeated(indent_, depth_); }

    Sink& out_;
    std::string_view indent_;
    std::size_t depth_ = 0;
    bool openPending_ = false;  // a bracket was written; its layout waits for the next token
};

Error tooLarge(std::size_t max) {
    return Error("formatted text would exceed " + std::to_string(max) + " bytes");
}

// The text without Unicode white space (White_Space) at either end.
std::string_view trimSpace(std::string_view s) {
    while (!s.empty()) {
        const text::Decoded d = text::DecodeUtf8(s, 0);
        if (!text::IsSpace(d.cp)) break;
        s.remove_prefix(d.len);
    }
    while (!s.empty()) {
        const text::Decoded d = text::DecodeLastUtf8(s, s.size());
        if (!text::IsSpace(d.cp)) break;
        s.remove_suffix(d.len);
    }
    return s;
}

}  // namespace

Result<std::string> FormatJSON(std::string_view text, std::string_view indent,
                               std::size_t maxSize) {
    if (indent.empty()) indent = "  ";
    detail::SizeCounter counter(maxSize);
    std::size_t end = 0;
    if (auto failure = scanJSON(text, end, Layout<detail::SizeCounter>(counter, indent))) {
        if (failure->error) return std::move(*failure->error);
        return tooLarge(maxSize);
    }
    if (!counter.put(text.substr(end))) return tooLarge(maxSize);

    std::string out;
    detail::StringOutput output(out, counter.size());
    (void)scanJSON(text, end, Layout<detail::StringOutput>(output, indent));
    output.put(text.substr(end));
    return out;
}

Result<std::string> CompactJSON(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto visit = [&](Tok, std::string_view bytes) {
        out.append(bytes);
        return true;
    };
    std::size_t end = 0;
    if (auto failure = scanJSON(text, end, visit)) return std::move(*failure->error);
    return out;
}

JSONLRecord FormatJSONLRecord(std::string_view text, long long index) {
    const auto lines = static_cast<long long>(std::count(text.begin(), text.end(), '\n')) + 1;
    index = std::clamp(index, 0LL, lines - 1);
    std::size_t start = 0;
    for (long long k = 0; k < index; ++k) start = text.find('\n', start) + 1;
    std::size_t stop = text.find('\n', start);
    std::string_view line =
        text.substr(start, stop == std::string_view::npos ? stop : stop - start);
    // CR LF counts as LF; a lone CR is part of the line (and white space to the trim).
    if (stop != std::string_view::npos && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    line = trimSpace(line);
    if (line.empty()) return {Error("empty JSONL record"), index};
    return {FormatJSON(line, "  "), index};
}

Result<std::string> ReplaceJSONLRecord(std::string_view text, long long index,
                                       std::string_view record) {
    Result<std::string> compact = CompactJSON(record);
    if (!compact) return compact.error();

    std::string_view newline = "\r";
    if (text.find("\r\n") != std::string_view::npos) {
        newline = "\r\n";
    } else if (text.find('\r') == std::string_view::npos) {
        newline = "\n";
    }
    // CR LF, lone CR and LF all end a line here.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    if (index < 0 || index >= static_cast<long long>(lines.size())) {
        return Error("record out of bounds");
    }
    lines[static_cast<std::size_t>(index)] = compact.value();

    std::string out;
    out.reserve(text.size() + compact.value().size() + lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) out.append(newline);
        out.append(lines[k]);
    }
    return out;
}

}  // namespace tamsor::structured
