// Reading and writing the JSON text of the overrides file.
#include "keybind/overrides_file.h"

#include <cstdint>
#include <utility>

#include "text/utf.h"

namespace tamsor::keybind {
namespace {

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    Result<Overrides> document() {
        Overrides out;
        skipSpace();
        if (Status st = expectObjectStart("an object of scopes"); !st) return st.error();
        if (Status st = members([&](std::string name) -> Status {
                std::map<std::string, std::string> ids;
                if (Status st = expectObjectStart("an object of commands"); !st) return st;
                if (Status st = members([&](std::string id) -> Status {
                        Result<std::string> value = stringValue("a key sequence string");
                        if (!value) return value.error();
                        ids[std::move(id)] = std::move(value).value();
                        return {};
                    });
                    !st) {
                    return st;
                }
                out[std::move(name)] = std::move(ids);
                return {};
            });
            !st) {
            return st.error();
        }
        skipSpace();
        if (i_ != s_.size()) return syntax("after the top-level value");
        return out;
    }

private:
    template <class F>
    Status members(F&& member) {
        skipSpace();
        if (peek() == '}') {
            ++i_;
            return {};
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') return syntax("looking for the beginning of an object key string");
            Result<std::string> name = string();
            if (!name) return name.error();
            skipSpace();
            if (peek() != ':') return syntax("after an object key");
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
            return syntax("after an object key:value pair");
        }
    }

    Status expectObjectStart(std::string_view what) {
        if (peek() == '{') {
            ++i_;
            return {};
        }
        return wrongValue(what);
    }

    Result<std::string> stringValue(std::string_view what) {
        if (peek() == '"') return string();
        return wrongValue(what);
    }

    /// A well-formed value of the wrong kind is a shape error; anything else a syntax error.
    Error wrongValue(std::string_view what) {
        const char c = peek();
        std::string_view kind;
        if (c == '{')
            kind = "an object";
        else if (c == '[')
            kind = "an array";
        else if (c == '"')
            kind = "a string";
        else if (c == '-' || (c >= '0' && c <= '9'))
            kind = "a number";
        else if (s_.substr(i_, 4) == "true" || s_.substr(i_, 5) == "false")
            kind = "a boolean";
        else if (s_.substr(i_, 4) == "null")
            kind = "null";
        if (kind.empty()) return syntax("looking for the beginning of a value");
        return Error("key bindings: found " + std::string(kind) + " where " + std::string(what) +
                     " belongs, at byte " + std::to_string(i_));
    }

    // Built by appending: GCC 12 warns falsely (-Wrestrict) about chained + on strings at -O3.
    Error syntax(std::string_view context) const {
        std::string what;
        if (i_ >= s_.size()) {
            what = "unexpected end of JSON input";
        } else {
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            what = "invalid character ";
            if (c >= 0x20 && c < 0x7F) {
                what.push_back('\'');
                what.push_back(static_cast<char>(c));
                what.push_back('\'');
            } else {
                static const char kHex[] = "0123456789ABCDEF";
                what += "byte 0x";
                what.push_back(kHex[c >> 4]);
                what.push_back(kHex[c & 15]);
            }
            what.push_back(' ');
            what += context;
        }
        std::string message = "key bindings: ";
        message += what;
        message += " at byte ";
        message += std::to_string(i_);
        return Error(std::move(message));
    }

    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    void skipSpace() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
            ++i_;
        }
    }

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
            if (i_ >= s_.size()) return syntax("in string literal");
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return out;
            }
            if (c < 0x20) return syntax("in string literal");
            if (c != '\\') {
                const text::Decoded d = text::DecodeUtf8(s_, i_);
                text::AppendUtf8(out, d.cp);
                i_ += d.len;
                continue;
            }
            ++i_;
            const char e = peek();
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
                    if (!u) return syntax("in \\u hexadecimal character escape");
                    char32_t cp = *u;
                    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
                        const std::size_t save = i_;
                        i_ += 2;
                        std::optional<unsigned> low = hex4();
                        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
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
                    return syntax("in string escape code");
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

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

Result<Overrides> ParseOverrides(std::string_view json) {
    return Parser(json).document();
}

std::string FormatOverrides(const Overrides& overrides) {
    std::string out;
    bool firstScope = true;
    for (const auto& [scope, ids] : overrides) {
        if (ids.empty()) continue;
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
    out += firstScope ? "{}" : "\n}";
    out.push_back('\n');
    return out;
}

}  // namespace tamsor::keybind
