// The session file's text, the recent list, the closed tabs and the caret's way back.
#include "app/session.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "text/utf.h"

namespace tamsor::app {
namespace {

// A JSON value as far as the session file needs one: objects keep their members by name (a
// later member of the same name wins), numbers are kept as their text.
struct Value {
    // The kind says which field below holds the value; the others keep their defaults. A default
    // Value is a JSON null, so reading `null` needs no assignment.
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // String's value, Number's digits
    std::vector<Value> items;
    std::map<std::string, Value> members;
};

// Nesting deeper than this is not a session file.
constexpr int kMaxDepth = 32;

// A recursive-descent parser over one text. Each parse function starts with i_ on the first byte
// of its construct and leaves it just past the last one; the first error is passed straight up, so
// no partial value gets out. The text is only viewed and must outlive the reader, but the values
// built from it own their strings.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Accepts exactly one value with blanks around it. `{} x` parses the object, skips the blank
    // and fails at byte 3; an empty text fails in value() at byte 0.
    Result<Value> document() {
        space();
        Result<Value> v = value(0);
        if (!v) return v;
        space();
        if (i_ != s_.size()) return fail("text after the value");
        return v;
    }

private:
    // Reports the current i_, which may lie just past the offending byte, because string() and
    // hex4() advance before they test.
    Error fail(std::string_view what) const {
        return Error(std::string(what) + " at byte " + std::to_string(i_));
    }
    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    // Moves i_ only on a full match, so calls can be chained as alternatives. Near the end substr
    // gives a shorter piece, which compares unequal. What follows the word is not looked at:
    // `truex` matches here and the caller then fails on the `x`.
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }

    // Picks the parser by the first byte; callers have skipped blanks already. The root has depth
    // 0 and each array or object reads its contents at depth + 1, so the limit bounds the
    // recursion and with it the stack.
    Result<Value> value(int depth) {
        if (depth > kMaxDepth) return fail("too deeply nested");
        if (i_ >= s_.size()) return fail("unexpected end");
        Value v;
        const char c = s_[i_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            Result<std::string> str = string();
            if (!str) return str.error();
            v.kind = Value::Kind::String;
            v.text = std::move(str).value();
            return v;
        }
        if (literal("true") || literal("false")) {
            v.kind = Value::Kind::Bool;
            // Both words end in `e` and i_ now stands just after it; the byte before is `u` in
            // `true` but `s` in `false`.
            v.boolean = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
            return v;
        }
        if (literal("null")) return v;
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        return fail("unexpected character");
    }

    // Checks the form only and keeps the digits as text. Conversion waits for integer(), which
    // knows the wanted type, so a 64-bit size or time loses no precision on the way through a
    // double.
    Result<Value> number() {
        const std::size_t start = i_;
        if (s_[i_] == '-') ++i_;
        const auto digits = [&] {
            const std::size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            // Reports whether at least one digit was read, which is what refuses `-`, `1.` and
            // `1e`.
            return i_ > from;
        };
        if (!digits()) return fail("bad number");
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digits()) return fail("bad number");
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return fail("bad number");
        }
        Value v;
        v.kind = Value::Kind::Number;
        v.text = std::string(s_.substr(start, i_ - start));
        return v;
    }

    Result<unsigned> hex4() {
        // i_ never exceeds the size, so the unsigned subtraction cannot wrap.
        if (s_.size() - i_ < 4) return fail("bad escape");
        unsigned u = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            // Each digit pushes the earlier ones up four bits: `00e9` goes 0, 0, 0xe, 0xe9.
            u <<= 4;
            if (h >= '0' && h <= '9') {
                u |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                u |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                u |= static_cast<unsigned>(h - 'A' + 10);
            } else {
                return fail("bad escape");
            }
        }
        return u;
    }

    // Needs i_ on the opening quote, which both callers have checked. Returns the text with its
    // escapes decoded to UTF-8 and leaves i_ after the closing quote; object() uses it for member
    // names too.
    Result<std::string> string() {
        ++i_;  // the opening quote
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) return fail("unterminated string");
            const char c = s_[i_++];
            if (c == '"') break;
            // The cast is needed where char is signed: bytes of multi-byte UTF-8 characters would
            // be negative there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return fail("unterminated string");
            switch (const char e = s_[i_++]) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    Result<unsigned> u = hex4();
                    if (!u) return u.error();
                    char32_t cp = u.value();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        // A path holds only whole characters: a high surrogate needs its pair.
                        if (!literal("\\u")) return fail("unpaired surrogate");
                        Result<unsigned> low = hex4();
                        if (!low) return low.error();
                        if (low.value() < 0xDC00 || low.value() > 0xDFFF)
                            return fail("unpaired surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low.value() - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        // A high surrogate consumes its low half above, so a low one met here
                        // stands alone.
                        return fail("unpaired surrogate");
                    }
                    text::AppendUtf8(out, cp);
                    break;
                }
                default:
                    return fail("bad escape");
            }
        }
        // Raw bytes were copied one at a time, so a sequence can be judged only once the string is
        // complete.
        if (!text::IsValidUtf8(out)) return fail("invalid UTF-8 in a string");
        return out;
    }

    // The empty array is handled before the loop because the loop wants a value after every comma;
    // that is also why `[1,]` fails.
    Result<Value> array(int depth) {
        ++i_;
        Value v;
        v.kind = Value::Kind::Array;
        space();
        if (i_ < s_.size() && s_[i_] == ']') {
            ++i_;
            return v;
        }
        for (;;) {
            space();
            Result<Value> item = value(depth + 1);
            if (!item) return item;
            v.items.push_back(std::move(item).value());
            space();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == ']') {
                ++i_;
                return v;
            }
            return fail("expected , or ]");
        }
    }

    // Built like array(), with a quoted name and a colon before each value. `{"a":1,}` fails
    // because a name must follow the comma.
    Result<Value> object(int depth) {
        ++i_;
        Value v;
        v.kind = Value::Kind::Object;
        space();
        if (i_ < s_.size() && s_[i_] == '}') {
            ++i_;
            return v;
        }
        for (;;) {
            space();
            if (i_ >= s_.size() || s_[i_] != '"') return fail("expected a member name");
            Result<std::string> name = string();
            if (!name) return name.error();
            space();
            if (i_ >= s_.size() || s_[i_] != ':') return fail("expected :");
            ++i_;
            space();
            Result<Value> member = value(depth + 1);
            if (!member) return member;
            // Assigning through operator[] is what lets a repeated name replace the earlier value;
            // emplace would keep the first.
            v.members[std::move(name).value()] = std::move(member).value();
            space();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == '}') {
                ++i_;
                return v;
            }
            return fail("expected , or }");
        }
    }

    std::string_view s_;
    // The next unread byte, at most s_.size(); each read of s_[i_] is preceded by a check against
    // the end.
    std::size_t i_ = 0;
};

void quote(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Gives null for a missing name, and for a value that is no object, since its map is empty. The
// pointer refers into `object` and is good only as long as that lives.
const Value* member(const Value& object, std::string_view name) {
    const auto it = object.members.find(std::string(name));
    return it == object.members.end() ? nullptr : &it->second;
}

// An integer member; a missing, fractional or out-of-range one gives none.
template <class Int>
std::optional<Int> integer(const Value& object, std::string_view name) {
    const Value* v = member(object, name);
    if (!v || v->kind != Value::Kind::Number) return std::nullopt;
    Int out{};
    const char* end = v->text.data() + v->text.size();
    const auto [p, ec] = std::from_chars(v->text.data(), end, out);
    // from_chars stops at the first character it cannot use, so `12.5` and `1e3` leave p short of
    // the end. An overflow, or a minus sign for an unsigned type, shows in ec.
    if (ec != std::errc() || p != end) return std::nullopt;
    return out;
}

// An empty string is a value here, distinct from a missing member or one of another kind, so
// callers that need content test for it themselves.
std::optional<std::string> text(const Value& object, std::string_view name) {
    const Value* v = member(object, name);
    if (!v || v->kind != Value::Kind::String) return std::nullopt;
    return v->text;
}

// Only the path is required; without one the caller drops and counts the tab. Any other member
// that is missing or unusable leaves its field at the default.
std::optional<SessionTab> readTab(const Value& v, const KnownEncoding& knownEncoding) {
    if (v.kind != Value::Kind::Object) return std::nullopt;
    SessionTab t;
    std::optional<std::string> path = text(v, "path");
    if (!path || path->empty()) return std::nullopt;
    t.path = std::move(*path);
    // Calling an empty std::function throws, so it is tested first; without a checker no encoding
    // is taken over.
    if (auto enc = text(v, "encoding"); enc && knownEncoding && knownEncoding(*enc))
        t.encoding = std::move(*enc);
    if (auto view = text(v, "view")) {
        // "source" needs no test: it and unknown names both leave the default view.
        if (*view == SessionViewName(SessionView::Table)) t.view = SessionView::Table;
        if (*view == SessionViewName(SessionView::Visual)) t.view = SessionView::Visual;
    }
    // A negative or unreadable number leaves the field at 0. There is no upper check, because the
    // text's length is not known here; PlaceToRestore clamps to it later.
    const auto place = [&](std::string_view name, long long& field) {
        if (auto n = integer<long long>(v, name); n && *n >= 0) field = *n;
    };
    place("caret", t.caret);
    place("anchor", t.anchor);
    place("caret_line", t.caretLine);
    place("first_line", t.firstLine);
    if (auto n = integer<std::uint64_t>(v, "size")) t.size = *n;
    // Read without the helper above, since a negative time is kept.
    if (auto n = integer<std::int64_t>(v, "modified")) t.modified = *n;
    return t;
}

// Only A to Z are folded. Other bytes must be identical, so non-ASCII letters differing in case do
// not match.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

// These names are written to the file and compared in readTab, so renaming one makes tabs saved
// under the old name open in the source view.
std::string_view SessionViewName(SessionView v) {
    switch (v) {
        case SessionView::Table:
            return "table";
        case SessionView::Visual:
            return "visual";
        case SessionView::Source:
            break;
    }
    return "source";
}

// Must write what Reader accepts: separators go before every item but the first, so no comma
// trails. ParseSession looks members up by name, so their order matters only to people reading the
// file.
std::string FormatSession(const Session& s) {
    std::string out = "{\n  \"format\": ";
    quote(out, kSessionFormat);
    out += ",\n  \"active\": " + std::to_string(s.active) + ",\n  \"tabs\": [";
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        const SessionTab& t = s.tabs[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"path\": ";
        quote(out, t.path);
        // Left out when none was chosen; reading a tab without this member gives the same empty
        // string.
        if (!t.encoding.empty()) {
            out += ", \"encoding\": ";
            quote(out, t.encoding);
        }
        out += ", \"view\": ";
        quote(out, SessionViewName(t.view));
        out += ", \"caret\": " + std::to_string(t.caret);
        out += ", \"anchor\": " + std::to_string(t.anchor);
        out += ", \"caret_line\": " + std::to_string(t.caretLine);
        out += ", \"first_line\": " + std::to_string(t.firstLine);
        out += ", \"size\": " + std::to_string(t.size);
        out += ", \"modified\": " + std::to_string(t.modified) + "}";
    }
    // An empty list closes on its own line as `[]`; otherwise the bracket goes on a new line below
    // the last item.
    out += s.tabs.empty() ? "],\n  \"recent\": [" : "\n  ],\n  \"recent\": [";
    for (std::size_t i = 0; i < s.recent.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        quote(out, s.recent[i]);
    }
    out += s.recent.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// A syntax error anywhere rejects the whole text before any entry is looked at. After the format
// check nothing fails any more: unusable entries only raise the dropped count. The result holds
// copies, so `text` may go away afterwards.
Result<SessionRead> ParseSession(std::string_view text, const KnownEncoding& knownEncoding) {
    Result<Value> doc = Reader(text).document();
    if (!doc) return doc.error();
    const Value& root = doc.value();
    if (root.kind != Value::Kind::Object) return Error("not a JSON object");
    // Qualified because the parameter `text` hides the function. A missing format gives no value,
    // which also compares unequal.
    if (app::text(root, "format") != std::optional<std::string>(kSessionFormat))
        return Error("not a session file of this editor");
    SessionRead out;
    if (const Value* tabs = member(root, "tabs")) {
        if (tabs->kind == Value::Kind::Array) {
            for (const Value& v : tabs->items) {
                if (auto t = readTab(v, knownEncoding)) {
                    out.session.tabs.push_back(std::move(*t));
                } else {
                    ++out.dropped;
                }
            }
        } else {
            // A "tabs" member that is not an array counts as one dropped entry, while a missing
            // one is not counted.
            ++out.dropped;
        }
    }
    const auto active = integer<int>(root, "active");
    // Has to follow the loop, because the limit is the number of tabs kept: of three entries with
    // one dropped, only 0 and 1 are in range.
    if (active && *active >= 0 && *active < static_cast<int>(out.session.tabs.size()))
        out.session.active = *active;
    if (const Value* recent = member(root, "recent")) {
        if (recent->kind == Value::Kind::Array) {
            for (const Value& v : recent->items) {
                if (v.kind != Value::Kind::String || v.text.empty()) {
                    ++out.dropped;
                } else if (out.session.recent.size() < kMaxRecentFiles) {
                    out.session.recent.push_back(v.text);
                }
            }
        } else {
            ++out.dropped;
        }
    }
    return out;
}

// Equal spellings settle it without asking the system. When both files are identified, identity
// alone decides, whatever the spelling.
bool SameRecentFile(const std::string& a, const std::string& b, const Identify& identify) {
    if (a == b) return true;
    const Result<platform::FileIdentity> ia = identify(a);
    const Result<platform::FileIdentity> ib = identify(b);
    if (ia && ib) return ia.value() == ib.value();
    // If just one of them can be identified they count as different, even when only letter case
    // differs. With both gone, `C:\A.txt` and `c:\a.txt` match.
    return !ia && !ib && equalIgnoringAsciiCase(a, b);
}

// `path` must not refer to an element of `recent`: erasing moves the strings while `path` is still
// being compared.
void ForgetRecent(std::vector<std::string>& recent, const std::string& path,
                  const Identify& identify) {
    std::erase_if(recent, [&](const std::string& r) { return SameRecentFile(r, path, identify); });
}

void NoteRecent(std::vector<std::string>& recent, const std::string& path,
                const Identify& identify) {
    if (path.empty()) return;
    // Removing first keeps one entry per file, and a file already listed does not push another
    // out. A new file on a full list makes 17 entries, and the resize drops the oldest.
    ForgetRecent(recent, path, identify);
    recent.insert(recent.begin(), path);
    if (recent.size() > kMaxRecentFiles) recent.resize(kMaxRecentFiles);
}

void ClosedTabs::push(ClosedTab t) {
    stack_.push_back(std::move(t));
    // One push adds one entry, so erasing one is enough; the front is the oldest.
    if (stack_.size() > kMaxClosedTabs) stack_.erase(stack_.begin());
}

// Gives no value on an empty stack, so callers need not ask empty() first.
std::optional<ClosedTab> ClosedTabs::pop() {
    if (stack_.empty()) return std::nullopt;
    ClosedTab t = std::move(stack_.back());
    stack_.pop_back();
    return t;
}

// The result is a place to insert at, so tabCount itself is allowed: old index 5 with 3 tabs open
// gives 3. The max keeps the upper bound from falling below 0, which clamp requires.
int ReopenIndex(int oldIndex, int tabCount) {
    return std::clamp(oldIndex, 0, std::max(tabCount, 0));
}

long long LineOfPosition(std::u16string_view text, long long pos) {
    const auto end = static_cast<std::size_t>(std::clamp<long long>(pos, 0, text.size()));
    return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), u'\r');
}

long long LineStart(std::u16string_view text, long long line) {
    long long start = 0;
    for (long long n = 0; n < line; ++n) {
        const std::size_t cr = text.find(u'\r', static_cast<std::size_t>(start));
        if (cr == std::u16string_view::npos) break;
        start = static_cast<long long>(cr) + 1;
    }
    return start;
}

RestoredPlace PlaceToRestore(const SessionTab& t, bool unchanged, std::u16string_view text) {
    const auto length = static_cast<long long>(text.size());
    // At least 1, as an empty text still has one line; so `lines - 1` is never below 0 and the
    // clamps have a valid range.
    const long long lines = LineOfPosition(text, length) + 1;
    RestoredPlace p;
    p.firstLine = std::clamp<long long>(t.firstLine, 0, lines - 1);
    if (unchanged) {
        p.caret = std::clamp<long long>(t.caret, 0, length);
        p.anchor = std::clamp<long long>(t.anchor, 0, length);
    } else {
        p.caret = p.anchor = LineStart(text, std::clamp<long long>(t.caretLine, 0, lines - 1));
    }
    return p;
}

// Both must agree: an edit that keeps the length would pass a test of size alone.
bool SameStamp(const SessionTab& t, const platform::FileStamp& now) {
    return t.size == now.size && t.modified == now.modified;
}

std::string MissingFilesNote(int count) {
    return std::to_string(count) + " 個のファイルが見つかりませんでした";
}

// The wording says the entry is already gone from the list, but nothing is removed here; that is
// ForgetRecent's work.
std::string MissingRecentMessage(std::string_view path) {
    return "ファイルが見つかりません。最近使ったファイルから削除しました:\n" + std::string(path);
}

// The wording promises that the file was kept under `brokenPath`, so it suits only a rename that
// succeeded.
std::string BrokenSessionMessage(std::string_view brokenPath, std::string_view reason) {
    return "前回のセッションファイルを読み込めませんでした（" + std::string(reason) + "）。\n" +
           std::string(brokenPath) + " として残しました。";
}

}  // namespace tamsor::app
