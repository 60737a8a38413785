// Reading and writing the JSON text of the overrides file.
#include "keybind/overrides_file.h"

#include <cstdint>
#include <utility>

#include "text/utf.h"

namespace tamsor::keybind {
namespace {

// Recursive descent over one fixed shape, not general JSON: document() reads the outer object, and
// its callback reads each inner object through the same members() loop, so nesting never goes
// deeper than two objects. All methods share the cursor i_, and each one leaves it just past what
// it consumed, or at the spot to report on failure. The first error travels up through every level
// and ends the parse.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    Result<Overrides> document() {
        Overrides out;
        skipSpace();
        // Consumes only the brace; members() expects the cursor just inside the object.
        if (Status st = expectObjectStart("モード別の割り当てのオブジェクト"); !st)
            return st.error();
        if (Status st = members([&](std::string name) -> Status {
                std::map<std::string, std::string> ids;
                if (Status st = expectObjectStart("操作ごとの割り当てのオブジェクト"); !st)
                    return st;
                if (Status st = members([&](std::string id) -> Status {
                        Result<std::string> value = stringValue("キー列の文字列");
                        if (!value) return value.error();
                        // Assignment, not insertion, is what lets a repeated identifier keep its
                        // last value.
                        ids[std::move(id)] = std::move(value).value();
                        return {};
                    });
                    !st) {
                    return st;
                }
                // A repeated scope replaces the whole earlier map and is not merged with it:
                // {"normal":{"a":"X"},"normal":{"b":"Y"}} leaves only b under normal.
                out[std::move(name)] = std::move(ids);
                return {};
            });
            !st) {
            return st.error();
        }
        skipSpace();
        // Without this check, text after the closing brace would be silently ignored.
        if (i_ != s_.size()) return syntax("全体の値の後");
        return out;
    }

private:
    // Reads the rest of an object whose opening brace is already consumed. The callback gets each
    // decoded name with the cursor on the first byte of the value, and must consume exactly that
    // value.
    template <class F>
    Status members(F&& member) {
        skipSpace();
        // The empty object is accepted only here, before the loop. After a comma the loop insists
        // on a quote, so {"a":"b",} is an error.
        if (peek() == '}') {
            ++i_;
            return {};
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') return syntax("オブジェクトのキー文字列があるべき所");
            Result<std::string> name = string();
            if (!name) return name.error();
            skipSpace();
            if (peek() != ':') return syntax("オブジェクトのキーの後");
            ++i_;
            skipSpace();
            if (Status st = member(std::move(name).value()); !st) return st;
            skipSpace();
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() == '}') {
                ++i_;
                return {};
            }
            return syntax("オブジェクトのキーと値の組の後");
        }
    }

    Status expectObjectStart(std::string_view what) {
        if (peek() == '{') {
            ++i_;
            return {};
        }
        return wrongValue(what);
    }

    // Does not skip blanks itself; members() has already done so before calling the callback.
    Result<std::string> stringValue(std::string_view what) {
        if (peek() == '"') return string();
        return wrongValue(what);
    }

    /// A well-formed value of the wrong kind is a shape error; anything else a syntax error.
    Error wrongValue(std::string_view what) {
        // Only the first byte or a leading keyword is examined, so the rest of a wrong value is
        // never parsed. At the end of the text no kind matches, and syntax() then reports the
        // truncation.
        const char c = peek();
        std::string_view kind;
        if (c == '{')
            kind = "オブジェクト";
        else if (c == '[')
            kind = "配列";
        else if (c == '"')
            kind = "文字列";
        else if (c == '-' || (c >= '0' && c <= '9'))
            kind = "数値";
        else if (s_.substr(i_, 4) == "true" || s_.substr(i_, 5) == "false")
            kind = "真偽値";
        else if (s_.substr(i_, 4) == "null")
            kind = "null";
        if (kind.empty()) return syntax("値があるべき所");
        return Error("キー割り当てファイルの" + std::to_string(i_ + 1) + "バイト目: " +
                     std::string(what) + "があるべき所に" + std::string(kind) + "があります");
    }

    // Built by appending: GCC 12 warns falsely (-Wrestrict) about chained + on strings at -O3.
    Error syntax(std::string_view context) const {
        // Comes first because there is no byte to show at the end of the text; the context is
        // dropped in that case.
        if (i_ >= s_.size()) return Error("キー割り当てファイルのJSONが途中で終わっています");
        std::string message = "キー割り当てファイルの";
        message += std::to_string(i_ + 1);  // counted from 1, as a user counts
        message += "バイト目: ";
        message += context;
        message += "に使えない文字 ";
        // Unsigned, since a byte from 0x80 up could otherwise be negative and give a negative
        // index into kHex. Byte 0xE3 is shown as 0xE3: the high half gives E, the low half 3.
        const unsigned char c = static_cast<unsigned char>(s_[i_]);
        if (c >= 0x20 && c < 0x7F) {
            message.push_back('\'');
            message.push_back(static_cast<char>(c));
            message.push_back('\'');
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            message += "0x";
            message.push_back(kHex[c >> 4]);
            message.push_back(kHex[c & 15]);
        }
        message += " があります";
        return Error(std::move(message));
    }

    // A zero byte in the text looks the same as the end here. Neither matches an expected
    // character, and syntax() tells them apart by the position.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    void skipSpace() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
            ++i_;
        }
    }

    // Reads exactly four hex digits. The cursor moves only on success, so an error points at the
    // first digit even when a later one is bad.
    std::optional<unsigned> hex4() {
        if (s_.size() - i_ < 4) return {};
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_ + k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return {};
        }
        i_ += 4;
        return v;
    }

    /// A string starting at the opening quote. Invalid UTF-8 and unpaired surrogate escapes
    /// become U+FFFD, as lenient decoders do; the text is then refused by the notation anyway.
    Result<std::string> string() {
        ++i_;
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) return syntax("文字列の中");
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return out;
            }
            // JSON allows control characters in a string only as escapes, so a raw line feed or
            // tab is refused.
            if (c < 0x20) return syntax("文字列の中");
            if (c != '\\') {
                const text::Decoded d = text::DecodeUtf8(s_, i_);
                text::AppendUtf8(out, d.cp);
                i_ += d.len;
                continue;
            }
            ++i_;
            const char e = peek();
            // May step one past the end when the text stops after a backslash; the default branch
            // steps back before syntax() looks at the position.
            ++i_;
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    std::optional<unsigned> u = hex4();
                    if (!u) return syntax("\\u の16進エスケープの中");
                    char32_t cp = *u;
                    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
                        const std::size_t save = i_;
                        i_ += 2;
                        std::optional<unsigned> low = hex4();
                        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                            // Joins a surrogate pair: for D83D and DE00, 0x10000 + (0x3D << 10) +
                            // 0x200 = 0x1F600.
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                        } else {
                            i_ = save;  // the next escape stands on its own
                        }
                    }
                    text::AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
                    break;
                }
                default:
                    --i_;
                    return syntax("文字列のエスケープの中");
            }
        }
    }

    // A view only: the caller's text must outlive the parser, while the parsed strings are copies.
    std::string_view s_;
    std::size_t i_ = 0;
};

// Walks whole code points, so that U+2028 and U+2029 can be recognised. The escapes written here
// are all ones that Parser::string() reads back.
void appendQuoted(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf8(s, i);
        i += d.len;
        const char32_t cp = d.cp;
        switch (cp) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case 0x2028:
                out += "\\u2028";
                continue;
            case 0x2029:
                out += "\\u2029";
                continue;
            default:
                break;
        }
        if (cp < 0x20 || cp == '<' || cp == '>' || cp == '&') {
            out += "\\u00";
            out.push_back(kHex[cp >> 4]);
            out.push_back(kHex[cp & 15]);
            continue;
        }
        text::AppendUtf8(out, cp);
    }
    out.push_back('"');
}

}  // namespace

// Checks the shape only; unknown scopes, identifiers or unusable sequences pass through as plain
// strings.
Result<Overrides> ParseOverrides(std::string_view json) {
    return Parser(json).document();
}

std::string FormatOverrides(const Overrides& overrides) {
    std::string out;
    bool firstScope = true;
    for (const auto& [scope, ids] : overrides) {
        // Skipped before any separator is written, so an empty scope leaves no stray comma or
        // brace.
        if (ids.empty()) continue;
        // The outer brace is opened by the first scope that has content, not up front.
        out += firstScope ? "{\n  " : ",\n  ";
        firstScope = false;
        appendQuoted(out, scope);
        out += ": {";
        bool firstID = true;
        for (const auto& [id, sequence] : ids) {
            out += firstID ? "\n    " : ",\n    ";
            firstID = false;
            appendQuoted(out, id);
            out += ": ";
            appendQuoted(out, sequence);
        }
        out += "\n  }";
    }
    // If firstScope is still true, no brace was opened, so the complete empty object is written
    // instead of a closing brace.
    out += firstScope ? "{}" : "\n}";
    out.push_back('\n');
    return out;
}

}  // namespace tamsor::keybind
