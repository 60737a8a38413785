// One strict JSON reader (RFC 8259) that hands its tokens, byte for byte, to the re-indenter
// and the compactor, and the JSONL record operations built on them.
#include "structured/json.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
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

// The length of the escape whose letter follows a backslash: 2 for a one-letter escape, 6 for
// \u and its four hexadecimal digits, 0 for a letter that begins no escape.
int escapeLength(char letter) {
    switch (letter) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return 2;
        case 'u':
            return 6;
        default:
            return 0;
    }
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
                const int length = escapeLength(s[j + 1]);
                if (length == 0) return invalidAt(s, j + 1, "in string escape code");
                for (std::size_t k = j + 2; k < j + static_cast<std::size_t>(length); ++k) {
                    if (k == n) return endAt(s, k);
                    if (!isHex(s[k])) {
                        return invalidAt(s, k, "in \\u hexadecimal character escape");
                    }
                }
                j += static_cast<std::size_t>(length);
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

// The re-indenter proper: one pass over the text that checks it and writes the layout of the
// token visitor above (Layout) straight into a small buffer handed to a sink when full, so the
// formatted text is produced in one go with no allocation per token. It accepts exactly what
// scanJSON accepts; on invalid input it only says so, and scanJSON then finds the message.
class FastFormatter {
public:
    enum class Outcome { Done, Invalid, Refused };

    FastFormatter(std::string_view indent, std::size_t maxSize, const JSONChunkWriter& write)
        : indent_(indent), max_(maxSize), write_(write) {
        // "\n" and the indentation of the first levels, so that most line starts are one copy.
        runLevels_ = std::clamp<std::size_t>(4096 / indent.size(), 1, 32);
        breakRun_.reserve(1 + indent.size() * runLevels_);
        breakRun_.push_back('\n');
        for (std::size_t k = 0; k < runLevels_; ++k) breakRun_.append(indent);
        runSize_ = breakRun_.size();
        breakRun_.append(kShort, ' ');  // so that a short copy may read past the end
    }

    Outcome Run(std::string_view s) {
        w_ = buffer_;
        const char* p = s.data();
        const char* const e = p + s.size();
        inEnd_ = e;
        std::vector<char> stack;  // the closing bracket of every open container
        std::size_t depth = 0;

        auto skipSpace = [&] {
            while (p < e && isJSONSpace(*p)) ++p;
        };
    value:
        skipSpace();
        if (p == e) return Outcome::Invalid;
        switch (*p) {
            case '{':
            case '[': {
                const char close = *p == '{' ? '}' : ']';
                const bool object = *p == '{';
                if (!put(p, 1)) return Outcome::Refused;
                ++p;
                skipSpace();
                if (p < e && *p == close) {  // an empty container stays {} or []
                    if (!put(p, 1)) return Outcome::Refused;
                    ++p;
                    goto after;
                }
                stack.push_back(close);
                if (!lineBreak(++depth)) return Outcome::Refused;
                if (object) goto key;
                goto value;
            }
            case '"': {
                const char* end = stringEnd(p, e);
                if (end == nullptr || !put(p, static_cast<std::size_t>(end - p)))
                    return end == nullptr ? Outcome::Invalid : Outcome::Refused;
                p = end;
                goto after;
            }
            case 't':
            case 'f':
            case 'n': {
                const std::string_view word = *p == 't' ? "true" : *p == 'f' ? "false" : "null";
                if (static_cast<std::size_t>(e - p) < word.size() ||
                    std::memcmp(p, word.data(), word.size()) != 0)
                    return Outcome::Invalid;
                if (!put(p, word.size())) return Outcome::Refused;
                p += word.size();
                goto after;
            }
            default: {
                const char* end = numberEnd(p, e);
                if (end == nullptr) return Outcome::Invalid;
                if (!put(p, static_cast<std::size_t>(end - p))) return Outcome::Refused;
                p = end;
                goto after;
            }
        }
    key:
        skipSpace();
        if (p == e || *p != '"') return Outcome::Invalid;
        {
            const char* end = stringEnd(p, e);
            if (end == nullptr) return Outcome::Invalid;
            if (!put(p, static_cast<std::size_t>(end - p))) return Outcome::Refused;
            p = end;
        }
        skipSpace();
        if (p == e || *p != ':') return Outcome::Invalid;
        ++p;
        if (!putOwn(kColon, 2)) return Outcome::Refused;
        goto value;
    after:
        if (stack.empty()) {
            // White space after the value is kept as it is; anything else is an error.
            const char* end = p;
            skipSpace();
            if (p != e) return Outcome::Invalid;
            if (!put(end, static_cast<std::size_t>(e - end)) || !flush()) return Outcome::Refused;
            return Outcome::Done;
        }
        skipSpace();
        if (p == e) return Outcome::Invalid;
        if (*p == ',') {
            ++p;
            if (!putOwn(kComma, 1) || !lineBreak(depth)) return Outcome::Refused;
            if (stack.back() == '}') goto key;
            goto value;
        }
        if (*p != stack.back()) return Outcome::Invalid;
        stack.pop_back();
        if (!lineBreak(--depth) || !put(p, 1)) return Outcome::Refused;
        ++p;
        goto after;
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kShort = 32;
    static constexpr char kColon[kShort] = ": ";
    static constexpr char kComma[kShort] = ",";

    // Past the closing quote of the string literal at p, or null when it is invalid.
    static const char* stringEnd(const char* p, const char* e) {
        ++p;
        for (;;) {
            // Eight bytes at a time while none is a quote, a backslash or a control character.
            while (e - p >= 8) {
                std::uint64_t x;
                std::memcpy(&x, p, 8);
                constexpr std::uint64_t ones = 0x0101010101010101ULL;
                constexpr std::uint64_t highs = 0x8080808080808080ULL;
                const std::uint64_t quote = x ^ (ones * '"');
                const std::uint64_t slash = x ^ (ones * '\\');
                const std::uint64_t special = ((quote - ones) & ~quote) |
                                              ((slash - ones) & ~slash) | ((x - ones * 0x20) & ~x);
                if ((special & highs) != 0) {
                    // The lowest flagged byte is exact (borrows only run upwards): go straight
                    // to it.
                    if constexpr (std::endian::native == std::endian::little)
                        p += std::countr_zero(special & highs) / 8;
                    break;
                }
                p += 8;
            }
            if (p == e) return nullptr;
            const auto b = static_cast<unsigned char>(*p);
            if (b == '"') return p + 1;
            if (b < 0x20) return nullptr;
            if (b != '\\') {
                ++p;
                continue;
            }
            if (e - p < 2) return nullptr;
            const int length = escapeLength(p[1]);
            if (length == 0 || e - p < length) return nullptr;
            for (int k = 2; k < length; ++k) {
                if (!isHex(p[k])) return nullptr;
            }
            p += length;
        }
    }

    // Past the number at p, or null when there is no valid number there.
    static const char* numberEnd(const char* p, const char* e) {
        if (*p == '-') ++p;
        if (p == e) return nullptr;
        if (*p == '0') {
            ++p;
        } else if (isDigit(*p)) {
            while (p < e && isDigit(*p)) ++p;
        } else {
            return nullptr;
        }
        if (p < e && *p == '.') {
            ++p;
            if (p == e || !isDigit(*p)) return nullptr;
            while (p < e && isDigit(*p)) ++p;
        }
        if (p < e && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < e && (*p == '+' || *p == '-')) ++p;
            if (p == e || !isDigit(*p)) return nullptr;
            while (p < e && isDigit(*p)) ++p;
        }
        return p;
    }

    // Copies of at most kShort bytes are two fixed-size moves (so no call) when the source has
    // kShort readable bytes: the input away from its end, and our own padded pieces.
    bool put(const char* p, std::size_t n) {
        if (static_cast<std::size_t>(inEnd_ - p) >= kShort) return putOwn(p, n);
        return putLong(p, n);
    }

    bool putOwn(const char* p, std::size_t n) {
        if (n <= kShort && w_ + kShort <= buffer_ + kBufferSize) {
            std::memcpy(w_, p, kShort / 2);
            std::memcpy(w_ + kShort / 2, p + kShort / 2, kShort / 2);
            w_ += n;
            return true;
        }
        return putLong(p, n);
    }

    bool putLong(const char* p, std::size_t n) {
        while (n > static_cast<std::size_t>(buffer_ + kBufferSize - w_)) {
            const auto room = static_cast<std::size_t>(buffer_ + kBufferSize - w_);
            std::memcpy(w_, p, room);
            w_ += room;
            p += room;
            n -= room;
            if (!flush()) return false;
        }
        std::memcpy(w_, p, n);
        w_ += n;
        return true;
    }

    bool lineBreak(std::size_t depth) {
        if (depth <= runLevels_) return putOwn(breakRun_.data(), 1 + depth * indent_.size());
        if (!putLong(breakRun_.data(), runSize_)) return false;
        for (std::size_t k = runLevels_; k < depth; ++k) {
            if (!putLong(indent_.data(), indent_.size())) return false;
        }
        return true;
    }

    // Hands the buffer to the writer; refuses once the text would pass the limit.
    bool flush() {
        const auto n = static_cast<std::size_t>(w_ - buffer_);
        if (n > max_ - written_) return false;
        written_ += n;
        w_ = buffer_;
        return n == 0 || write_(std::string_view(buffer_, n));
    }

    std::string_view indent_;
    std::size_t max_;
    const JSONChunkWriter& write_;
    std::string breakRun_;
    std::size_t runLevels_ = 0;
    std::size_t runSize_ = 0;  // breakRun_ without its padding
    const char* inEnd_ = nullptr;
    std::size_t written_ = 0;
    char* w_ = nullptr;
    char buffer_[kBufferSize];
};

}  // namespace

namespace detail {

Result<std::string> FormatJSONByTokens(std::string_view text, std::string_view indent,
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

}  // namespace detail

Status FormatJSONTo(std::string_view text, std::string_view indent, const JSONChunkWriter& write,
                    std::size_t maxSize) {
    if (indent.empty()) indent = "  ";
    bool writeFailed = false;
    const JSONChunkWriter guarded = [&](std::string_view chunk) {
        writeFailed = !write(chunk);
        return !writeFailed;
    };
    auto formatter = std::make_unique<FastFormatter>(indent, maxSize, guarded);
    if (formatter->Run(text) == FastFormatter::Outcome::Done) return {};
    if (writeFailed) return Error("cannot write the formatted text");
    // Invalid, or too large: the token scanner tells which came first and words the message.
    detail::SizeCounter counter(maxSize);
    std::size_t end = 0;
    if (auto failure = scanJSON(text, end, Layout<detail::SizeCounter>(counter, indent));
        failure && failure->error) {
        return std::move(*failure->error);
    }
    return tooLarge(maxSize);
}

Result<std::string> FormatJSON(std::string_view text, std::string_view indent,
                               std::size_t maxSize) {
    // Formatted JSON is seldom more than twice its input; room reserved but not written costs
    // no memory. Past a more generous bound (deep nesting) the exact size is measured first,
    // so a document refused for its size never costs more than that bound.
    const std::size_t generous = std::min(maxSize, text.size() * 4 + (std::size_t{1} << 20));
    std::string out;
    out.reserve(std::min(generous, text.size() * 2 + 64));
    bool measured = false;
    bool refusedBySize = false;
    const JSONChunkWriter append = [&](std::string_view chunk) {
        if (!measured && out.size() + chunk.size() > generous) {
            measured = true;
            std::size_t exact = 0;
            const JSONChunkWriter count = [&exact](std::string_view c) {
                exact += c.size();
                return true;
            };
            if (!FormatJSONTo(text, indent, count, maxSize)) {
                refusedBySize = true;
                return false;
            }
            out.reserve(exact);
        }
        out.append(chunk);
        return true;
    };
    if (Status done = FormatJSONTo(text, indent, append, maxSize); !done) {
        if (refusedBySize) return tooLarge(maxSize);
        return done.error();
    }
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
