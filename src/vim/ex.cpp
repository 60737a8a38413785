// The command line (":"): its ranges, going to a row, substitution with the find bar's regular
// expressions, and the commands that save and close; replace mode's keys; what the footer shows
// beside the mode.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "find/matcher.h"
#include "text/utf.h"
#include "vim/engine.h"

namespace tamsor::vim {
namespace {

// Colons go along with the blanks at the front, so ":w", "w" and " : w " come out the same; at the
// end just blanks are dropped. A line of nothing but blanks and colons comes out empty, which
// vimExCommand takes as nothing to do.
std::string trim(std::string_view s) {
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == ':')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

/// Reads the command line from the front: addresses, then the command.
class Reader {
public:
    explicit Reader(std::string_view line) : line_(line) {}

    bool done() const { return at_ >= line_.size(); }
    // Gives NUL past the end, which is no digit, sign or blank, so the scanning loops stop there
    // without a bounds check of their own.
    char peek() const { return done() ? '\0' : line_[at_]; }
    void skip() { ++at_; }
    void blanks() {
        while (peek() == ' ' || peek() == '\t') skip();
    }
    // Without a digit at the front it gives nothing and consumes nothing, so the caller can go on
    // to try other forms. The value sticks at 999999999 instead of overflowing, however many
    // digits are typed.
    std::optional<std::int64_t> number() {
        if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
        std::int64_t n = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            n = std::min<std::int64_t>(n * 10 + (peek() - '0'), 999999999);
            skip();
        }
        return n;
    }
    // skip() does not check for the end, so a line that ends in a lone ' leaves at_ beyond it; the
    // min keeps substr from throwing then.
    std::string_view rest() const { return line_.substr(std::min(at_, line_.size())); }

private:
    // A view, not a copy: the string given to the constructor must outlive the Reader, as the
    // local `line` of vimExCommand does.
    std::string_view line_;
    std::size_t at_ = 0;
};

/// The rows (0-based, maybe outside the text) an address names; nothing for no address, an
/// error text for a mark that is not set.
struct Address {
    // Tells an omitted address from one that names row 0; the caller keeps the current row when
    // this is false.
    bool given = false;
    std::int64_t row = 0;
    std::string error;
};

// Reads one base (number, ".", "$" or a mark) and then any run of offsets. Typed numbers are
// 1-based and rows 0-based: in a text of ten rows "3" gives row 2 and "$-1" gives 9 - 1 = 8. The
// result is not checked against the text, so "0" gives -1; callers clamp or refuse it.
Address address(Reader& r, const VimState& s, const Snapshot& t, std::int64_t current) {
    Address a;
    r.blanks();
    const char c = r.peek();
    if (const std::optional<std::int64_t> n = r.number()) {
        a = {true, *n - 1, {}};
    } else if (c == '.') {
        r.skip();
        a = {true, current, {}};
    } else if (c == '$') {
        r.skip();
        a = {true, t.LastRow(), {}};
    } else if (c == '\'') {
        r.skip();
        const char m = r.peek();
        r.skip();
        a.given = true;
        // '< and '> exist once there has been a visual selection. Its ends are clamped because the
        // text may have become shorter since, and ordered by row because the head can lie above
        // the anchor.
        if ((m == '<' || m == '>') && s.lastVisualMode != Mode::Normal) {
            const std::int64_t ra = t.Row(t.Clamp(s.lastVisualAnchor));
            const std::int64_t rb = t.Row(t.Clamp(s.lastVisualHead));
            a.row = m == '<' ? std::min(ra, rb) : std::max(ra, rb);
        } else if (m >= 'a' && m <= 'z' && s.markRows[static_cast<std::size_t>(m - 'a')] >= 0) {
            a.row = s.markRows[static_cast<std::size_t>(m - 'a')];
        } else {
            a.error = "マークが設定されていません";
        }
    } else if (c == '+' || c == '-') {
        // A sign with no base counts from the current row. The sign is left unread for the loop
        // below, which takes it as the first offset.
        a = {true, current, {}};
    }
    // Offsets: +N, -N, a sign alone is one.
    while (r.peek() == '+' || r.peek() == '-') {
        const bool plus = r.peek() == '+';
        r.skip();
        // Offsets add up, so "++" is two rows down and "+3-1" is two as well.
        const std::int64_t n = r.number().value_or(1);
        a.row += plus ? n : -n;
        a.given = true;
    }
    return a;
}

/// Vim's pattern (magic) in the find bar's regular-expression syntax.
std::string translatePattern(std::string_view pat, bool& ignoreCase) {
    // Vim's magic syntax and the find bar's are opposite for groups, alternation and some
    // quantifiers: there "\(" groups and "(" is literal. Escapes are therefore stripped from these
    // characters and added to the bare ones, so "\(a\)+" becomes "(a)\+". Characters such as "*",
    // "." and "[" pass through unchanged.
    std::string out;
    // True between a "\{" and the next bare "}", which then closes the quantifier: "a\{2}" becomes
    // "a{2}". A "}" met while this is false is literal and gets a backslash.
    bool brace = false;
    for (std::size_t i = 0; i < pat.size(); ++i) {
        const char ch = pat[i];
        if (ch == '\\' && i + 1 < pat.size()) {
            const char n = pat[++i];
            switch (n) {
                case '(':
                case ')':
                case '|':
                case '+':
                case '?':
                    out += n;
                    break;
                case '=':
                    out += '?';
                    break;
                case '{':
                    out += '{';
                    brace = true;
                    break;
                case '<':
                case '>':
                    // Start and end of a word both become the plain word boundary, so the two are
                    // not told apart.
                    out += "\\b";
                    break;
                case 'c':
                    ignoreCase = true;
                    break;
                case 'C':
                    ignoreCase = false;
                    break;
                case '/':
                    out += '/';
                    break;
                default:
                    out += '\\';
                    out += n;
            }
            continue;
        }
        switch (ch) {
            case '(':
            case ')':
            case '|':
            case '+':
            case '?':
            case '{':
                out += '\\';
                out += ch;
                break;
            case '}':
                if (brace) {
                    out += '}';
                    brace = false;
                } else {
                    out += "\\}";
                }
                break;
            default:
                out += ch;
        }
    }
    return out;
}

/// Vim's replacement in the template syntax of find::ExpandTemplate.
std::u16string translateReplacement(std::string_view rep) {
    // "$" introduces a reference in the template, so a literal one is doubled: "$5" becomes "$$5",
    // while "&" and "\0" become "$&" and "\1" becomes "$1".
    std::string out;
    for (std::size_t i = 0; i < rep.size(); ++i) {
        const char ch = rep[i];
        if (ch == '\\' && i + 1 < rep.size()) {
            const char n = rep[++i];
            if (n >= '0' && n <= '9') {
                out += '$';
                out += n == '0' ? '&' : n;
            } else if (n == 'r' || n == 'n') {
                // Both forms mean a row break and travel as CR; substitute turns CR into LF, which
                // is what stands for a break in an edit's text.
                out += '\r';
            } else if (n == 't') {
                out += '\t';
            } else {
                out += n;  // \& \\ \/: the character itself
            }
        } else if (ch == '&') {
            out += "$&";
        } else if (ch == '$') {
            out += "$$";
        } else {
            out += ch;
        }
    }
    return text::Utf8ToUtf16(out);
}

/// Splits "/pat/rep/flags" at its delimiter (a backslash keeps the next character).
std::vector<std::string> splitDelimited(std::string_view body) {
    // For "/a\/b/c/g" the parts are "a/b", "c" and "g". An escaped delimiter loses its backslash,
    // while other escapes keep theirs for the translators to read.
    std::vector<std::string> parts(1);
    if (body.empty()) return {};
    const char delim = body.front();
    for (std::size_t i = 1; i < body.size(); ++i) {
        const char ch = body[i];
        if (ch == '\\' && i + 1 < body.size()) {
            if (body[i + 1] != delim) parts.back() += '\\';
            parts.back() += body[++i];
        } else if (ch == delim && parts.size() < 3) {
            parts.emplace_back();
        } else {
            parts.back() += ch;
        }
    }
    return parts;
}

// Ends a command with a text for the footer. Setting `failed` also stops a macro that is playing;
// the key still counts as handled and the shell is asked for nothing.
Outcome message(VimState& s, std::string text) {
    s.message = std::move(text);
    s.failed = true;
    return {true, {}};
}

/// :s over rows first … last.
Outcome substitute(VimState& s, Context& c, std::int64_t first, std::int64_t last,
                   std::string_view body) {
    const std::vector<std::string> parts = splitDelimited(body);
    // A second delimiter is required, but the replacement after it may be empty: "s/x/" deletes
    // the match, "s/x" is refused.
    if (parts.size() < 2 || parts[0].empty()) return message(s, "検索パターンがありません");
    bool ignoreCase = false;
    bool global = false;
    if (parts.size() > 2) {
        for (const char f : parts[2]) {
            if (f == 'g') {
                global = true;
            } else if (f == 'i') {
                ignoreCase = true;
            } else if (f == 'I') {
                ignoreCase = false;
            } else if (f != ' ') {
                return message(s, "未対応のフラグです: " + std::string(1, f));
            }
        }
    }
    const std::string pattern = translatePattern(parts[0], ignoreCase);
    find::Options options;
    options.regex = true;
    options.matchCase = !ignoreCase;
    const find::Matcher m(text::Utf8ToUtf16(pattern), options);
    if (!m.valid()) return message(s, "パターンが正しくありません: " + parts[0]);
    const std::u16string replacement = translateReplacement(parts[1]);

    // Matches are collected against this unchanged text and applied together afterwards, so the
    // offsets found need no shifting for earlier replacements.
    const Snapshot& t = vimBuffer(s, c.port);
    const std::u16string text16 = c.port.Text();
    const port::Pos16 end16 = t.ToUtf16(t.RowEnd(last)).get();
    port::Pos16 from = t.ToUtf16(t.RowStart(first)).get();
    std::vector<RowEdit> edits;
    std::int64_t lastRow = -1;
    // The row end itself is included, so an empty match there, as for "$", is still found. The
    // range limits where a match starts, not where it ends.
    while (from <= end16) {
        find::Groups g;
        const find::Outcome found = m.First(text16, from, g);
        if (found == find::Outcome::TooComplex) return message(s, find::TooComplexMessage());
        if (found != find::Outcome::Found || g.group[0].start > end16) break;
        const find::Match hit = g.group[0];
        const Cp a = t.Index(U16(hit.start));
        const Cp b = t.Index(U16(hit.end));
        // Groups refer to positions in text16, so the template is expanded from that same string.
        const std::u16string with16 = find::ExpandTemplate(text16, g, replacement, true);
        std::u32string with;
        for (std::size_t i = 0; i < with16.size();) {
            const text::Decoded d = text::DecodeUtf16(with16, i);
            with.push_back(d.cp == U'\r' ? U'\n' : d.cp);
            i += d.len;
        }
        edits.push_back({{a, b}, std::move(with)});
        lastRow = t.Row(a);
        if (global) {
            // An empty match must push the start on by one or the same place would be found
            // forever: a hit at 5 to 5 continues from 6, one at 3 to 5 continues from 5.
            from = hit.end > hit.start ? hit.end : hit.end + 1;
        } else {
            if (lastRow >= t.LastRow()) break;
            // Without g a row gets one replacement, so the search resumes at the row after the one
            // where the match began.
            from = t.ToUtf16(t.RowStart(lastRow + 1)).get();
        }
    }
    if (edits.empty()) return message(s, "パターンが見つかりません: " + parts[0]);
    // The rows the substitution inserted before the last one's, to find that row after it.
    std::int64_t rowsAdded = 0;
    // Nets the breaks put in against those taken out. If rows 2, 3 and 4 are each split once,
    // lastRow is 4 and rowsAdded is 3, so the caret goes to row 7, the second half of the old row
    // 4.
    for (const RowEdit& e : edits) {
        rowsAdded += std::count(e.text.begin(), e.text.end(), U'\n');
        for (Cp x = e.span.start; x < e.span.end; x += 1) {
            if (t.Char(x) == U'\n') --rowsAdded;
        }
    }
    vimReplaceRows(s, c.port, edits, &text16);
    // Fetched again because the edit changed the text; rows and positions taken from `t` no longer
    // apply.
    const Snapshot& now = vimBuffer(s, c.port);
    const std::int64_t row = std::clamp<std::int64_t>(lastRow + rowsAdded, 0, now.LastRow());
    s.jumpFrom = vimPosition(s, c.port, now);
    setVimCursor(s, c.port, now, now.First(now.RowStart(row), now.RowEnd(row)));
    return {true, {}};
}

}  // namespace

// The order is a priority: a command line being typed hides a message, and a message hides the
// recording note.
std::string vimStatus(const VimState& s) {
    if (s.await == Await::CommandLine) return ":" + s.commandLine;
    if (!s.message.empty()) return s.message;
    if (s.recordingMacro != 0) {
        std::string out = "recording @";
        text::AppendUtf8(out, s.recordingMacro);
        return out;
    }
    return {};
}

// Parses an optional range, then the command after it. Addresses are resolved against the caret's
// row at the start, and rows stay unchecked until it is known whether the line merely moves the
// caret or acts on text.
Outcome vimExCommand(VimState& s, Context& c, std::string_view typedLine) {
    const std::string line = trim(typedLine);
    if (line.empty()) return {true, {}};
    const Snapshot& t = vimBuffer(s, c.port);
    const Cp p = vimPosition(s, c.port, t);
    const std::int64_t current = t.Row(p);
    Reader r(line);
    std::int64_t first = current;
    std::int64_t last = current;
    bool ranged = false;
    r.blanks();
    if (r.peek() == '%') {
        r.skip();
        first = 0;
        last = t.LastRow();
        ranged = true;
    } else {
        const Address a = address(r, s, t, current);
        if (!a.error.empty()) return message(s, a.error);
        if (a.given) {
            first = last = a.row;
            ranged = true;
        }
        r.blanks();
        // ";" works just like ",": the second address is still relative to the caret's row. A side
        // left out falls back, so ",5" starts at the current row and "5," covers row 5 alone.
        if (r.peek() == ',' || r.peek() == ';') {
            r.skip();
            const Address b = address(r, s, t, current);
            if (!b.error.empty()) return message(s, b.error);
            if (b.given) last = b.row;
            ranged = true;
        }
    }
    // A range typed backwards is accepted: "7,3" acts as "3,7".
    if (first > last) std::swap(first, last);
    r.blanks();
    const std::string command = trim(r.rest());

    if (command.empty()) {
        // :N goes to row N (the last row for a larger one), at its first non-blank.
        if (!ranged) return {true, {}};
        // Clamped rather than refused: with ten rows ":99" goes to the last and ":0" to the first.
        const std::int64_t row = std::clamp<std::int64_t>(last, 0, t.LastRow());
        s.jumpFrom = p;
        s.hasJump = true;
        s.goalSet = false;
        setVimCursor(s, c.port, t, t.First(t.RowStart(row), t.RowEnd(row)));
        return {true, {}};
    }
    // Unlike a bare address, a command with rows outside the text is refused, because substitute
    // uses them to look up row starts and ends.
    if (ranged && (first < 0 || last > t.LastRow())) return message(s, "範囲が正しくありません");
    // Any punctuation right after "s" is taken as the delimiter, save the ones excluded here. A
    // letter or digit there means another command word, so "set" does not end up as a
    // substitution.
    if (command.size() >= 2 && command[0] == 's' &&
        !std::isalnum(static_cast<unsigned char>(command[1])) && command[1] != ' ' &&
        command[1] != '\\' && command[1] != '"' && command[1] != '|') {
        return substitute(s, c, first, last, std::string_view(command).substr(1));
    }
    constexpr struct {
        std::string_view name;
        std::string_view id;
    } kCommands[] = {
        {"w", "write"},       {"write", "write"},  {"q", "quit"},         {"quit", "quit"},
        {"wq", "write-quit"}, {"x", "write-quit"}, {"xit", "write-quit"}, {"exit", "write-quit"},
    };
    // These commands act on the whole document, so a range in front is not silently ignored:
    // "1,3w" falls through to the unsupported message.
    if (!ranged) {
        for (const auto& k : kCommands) {
            if (k.name == command) return vimCommand(s, c, k.id);
        }
        if (command == "q!" || command == "quit!") return {true, {commands::kCmdVimQuitDiscard}};
        if (command == "w!" || command == "write!") return vimCommand(s, c, "write");
        // ":e path" and ":w path": the shell opens or saves the file named here.
        const std::size_t blank = command.find_first_of(" \t");
        // With no blank, substr gets npos and the verb is the whole command. The split is at the
        // first blank, so a path may contain blanks: "e my notes.txt" names "my notes.txt".
        const std::string verb = command.substr(0, blank);
        const std::string path =
            blank == std::string::npos ? std::string() : trim(command.substr(blank));
        const bool force = verb == "w!" || verb == "write!";
        // A verb without a path, such as "e" alone, is not taken here and ends in the unsupported
        // message.
        if (!path.empty() &&
            (verb == "e" || verb == "edit" || verb == "w" || verb == "write" || force)) {
            s.exPath = path;
            s.exForce = force;
            return {true, {verb[0] == 'e' ? commands::kCmdVimEdit : commands::kCmdVimWriteTo}};
        }
    }
    return message(s, "未対応のコマンドです: :" + line);
}

bool vimReplaceKey(VimState& s, Context& c, std::string_view stroke, std::string_view typed) {
    if (s.mode != Mode::Replace) return false;
    const Snapshot& t = vimBuffer(s, c.port);
    const Cp p = t.Index(c.port.GetSelection().start());
    const auto moveTo = [&](Cp x) {
        // Asks for the snapshot anew because moveTo also runs after an edit. Recording
        // lastDestination marks the move as the engine's own, so vimPosition does not take it for
        // a caret moved by someone else.
        const U16 at = vimBuffer(s, c.port).ToUtf16(x);
        c.port.Select(at.get(), at.get());
        s.lastDestination = at;
    };
    if (stroke == "Backspace") {
        // Back over what replace mode typed: the replaced character comes back (a character
        // typed past the row's end or a row break goes); before it, only a step left.
        if (s.replaced.empty() || p <= t.Index(s.insertStart)) {
            if (p > t.RowStart(t.Row(p))) moveTo(t.Prev(p));
            return true;
        }
        // An empty entry means that nothing was overwritten, so putting it back simply deletes the
        // typed character or the break.
        const std::u32string was = std::move(s.replaced.back());
        s.replaced.pop_back();
        const Cp a = t.Prev(p);
        port::UndoGroup group(c.port);
        vimReplace(s, c.port, {a, p}, was);
        moveTo(a);
        return true;
    }
    std::u32string with;
    if (stroke == "Enter") {
        with = U"\n";
    } else if (stroke == "Tab") {
        with = U"\t";
    } else if (stroke == "Space") {
        with = U" ";
    } else if (!typed.empty() && stroke.substr(0, 5) != "Ctrl+" && stroke.substr(0, 4) != "Alt+") {
        // Ctrl and Alt chords are turned down even if they carry text, leaving them to the caller.
        with = text::Utf8ToUtf32(typed);
    } else {
        return false;
    }
    port::UndoGroup group(c.port);
    Cp end = p;
    // Overwriting stops at the row's end, so further characters extend the row instead of eating
    // the break. Enter overwrites nothing and splits the row at the caret.
    const Cp rowEnd = t.RowEnd(t.Row(p));
    if (with != U"\n") {
        // One character for each typed one, while the row has characters left.
        for (std::size_t i = 0; i < with.size() && end < rowEnd; ++i) end = t.Next(end);
    }
    // One entry per typed character keeps Backspace in step. If a key types "ab" over "xyz", the
    // entries are "xy" and "", giving "abz"; Backspace then yields "az" and the next one "xyz".
    // The slice must be taken before the edit removes it.
    for (std::size_t i = 0; i < with.size(); ++i) {
        s.replaced.push_back(i == 0 ? t.Slice(p, end) : std::u32string());
    }
    vimReplace(s, c.port, {p, end}, with);
    moveTo(p + static_cast<std::int64_t>(with.size()));
    return true;
}

}  // namespace tamsor::vim
