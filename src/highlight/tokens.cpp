// The token pass: the six colouring patterns, compiled once with Boost.Regex, matched over the
// UTF-8 scan text; byte offsets become UTF-16 offsets in one forward walk per token.
//
// The patterns are kept exactly as the colouring rules state them and mean what RE2 makes of
// them. Boost's Perl syntax differs on a few points, which are closed here instead of in the
// patterns:
// - `^` and `$` only at line boundaries under (?m): compiled with no_mod_m;
// - `.` never crosses a line break: compiled with no_mod_s. Boost also stops `.` (and places
//   `^`/`$`) at CR and form feed, where RE2 does not; the scan text holds no CR, and a form feed
//   is matched as a tab, which every pattern treats alike (both are white space, neither is
//   named);
// - `\s` in Boost's classic locale includes the vertical tab, RE2's does not: a vertical tab is
//   matched as U+0001, which no pattern names and no class holds;
// - `\b`, `\w` and `\d` are ASCII-only in RE2: the classic locale (imbued, whatever the
//   program's global locale is) classifies no byte above 0x7F as a letter or digit.
// Every match starts and ends on an ASCII character or a line boundary, so matching bytes
// instead of code points never splits a character.
#include <boost/regex.hpp>

#include <algorithm>
#include <locale>

#include "highlight/highlight.h"

namespace tamsor::highlight {
namespace {

constexpr auto kSyntax = boost::regex::perl | boost::regex::no_mod_m | boost::regex::no_mod_s |
                         boost::regex::nosubs | boost::regex::optimize;

// The colouring rules' patterns, character for character.
constexpr const char* kCommentPattern =
    R"((?m)(//[^\r\n]*|(?m:#.*$)|/\*[^*]*(?:\*+[^/*][^*]*)*\*+/|--[^\r\n]*))";
constexpr const char* kStringPattern = R"("(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|`[^`]*`)";
constexpr const char* kKeywordPattern =
    R"(\b(?:func|function|const|let|var|if|else|for|while|switch|case|return|class|struct|interface|package|import|export|from|async|await|type|def|self|None|True|False|nil|null|true|false|public|private|static|void|int|float|string|bool|new|try|catch|except|throw|break|continue|namespace|template|auto|using|enum|impl|fn|pub|match|use|mod|SELECT|FROM|WHERE|JOIN|INSERT|UPDATE|DELETE|CREATE|TABLE|AND|OR|NOT|NULL)\b)";
constexpr const char* kNumberPattern = R"(\b(?:0[xX][0-9a-fA-F]+|[0-9]+(?:\.[0-9]+)?)\b)";
constexpr const char* kMarkdownPattern =
    R"((?m)^\s{0,3}#{1,6} [^\r\n]+|\*\*[^\r\n*]+\*\*|\[[^\]\r\n]+\]\([^\)]+\)|^\s*[-*+] \[[ xX]\] )";
constexpr const char* kMarkupPattern = R"(</?[A-Za-z][^<>]*?>|<!--[\s\S]*?-->)";

boost::regex compile(const char* pattern) {
    boost::regex re;
    re.imbue(std::locale::classic());
    re.assign(pattern, kSyntax);
    return re;
}

struct Patterns {
    boost::regex comment = compile(kCommentPattern);
    boost::regex string = compile(kStringPattern);
    boost::regex keyword = compile(kKeywordPattern);
    boost::regex number = compile(kNumberPattern);
    boost::regex markdown = compile(kMarkdownPattern);
    boost::regex markup = compile(kMarkupPattern);
};

const Patterns& patterns() {
    static const Patterns p;
    return p;
}

// Where a match of a token can begin. Boost finds no first character behind a leading `\b`
// and tries every position; for the two patterns that begin with one, the pass steps itself to
// the next position where a match could begin and asks for a match anchored there. The
// positions are a superset of the real starts, so the first anchored match is the leftmost one,
// and at its start the anchored search picks the same alternative as an unanchored one.
enum class Starts {
    Anywhere,
    WordStartDigit,   ///< a digit after a non-word character (the number pattern)
    WordStartLetter,  ///< a letter after a non-word character (the keyword pattern)
};

struct Token {
    const boost::regex* re;
    Role role;
    Starts starts = Starts::Anywhere;
};

bool isWordByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The first position at or after `at` where a match of the token could begin, or `last`.
const char* nextStart(Starts starts, const char* first, const char* at, const char* last) {
    if (starts == Starts::Anywhere) return at;
    for (; at < last; ++at) {
        const char c = *at;
        const bool digit = c >= '0' && c <= '9';
        const bool wanted = starts == Starts::WordStartDigit ? digit : isWordByte(c) && !digit;
        if (wanted && (at == first || !isWordByte(at[-1]))) return at;
    }
    return last;
}

std::vector<Token> tokenSet(std::string_view language) {
    const Patterns& p = patterns();
    if (language == "Plain Text") return {};
    if (language == "HTML" || language == "XML") {
        return {{&p.markup, Role::Markup}, {&p.string, Role::MarkupString}};
    }
    if (language == "Markdown") return {{&p.markdown, Role::Markdown}};
    return {{&p.keyword, Role::Keyword, Starts::WordStartLetter},
            {&p.number, Role::Number, Starts::WordStartDigit},
            {&p.string, Role::String},
            {&p.comment, Role::Comment}};
}

// Walks the UTF-8 text forward once, turning byte offsets into UTF-16 offsets. Offsets asked
// for never go back.
class UnitCursor {
public:
    explicit UnitCursor(std::string_view s) : s_(s) {}
    std::int32_t at(std::size_t byte) {
        for (; byte_ < byte; ++byte_) {
            const auto c = static_cast<unsigned char>(s_[byte_]);
            if ((c & 0xC0) == 0x80) continue;  // a continuation byte adds nothing
            units_ += (c >= 0xF0) ? 2 : 1;     // four-byte sequences are surrogate pairs
        }
        return units_;
    }

private:
    std::string_view s_;
    std::size_t byte_ = 0;
    std::int32_t units_ = 0;
};

// The text as Boost must see it for RE2's reading (see the top of this file): a copy only when
// a form feed or vertical tab is present.
std::string_view boostView(std::string_view scan, std::string& copy) {
    if (std::none_of(scan.begin(), scan.end(), [](char c) { return c == '\f' || c == '\v'; })) {
        return scan;
    }
    copy.assign(scan);
    for (char& c : copy) {
        if (c == '\f') c = '\t';
        if (c == '\v') c = '\x01';
    }
    return copy;
}

}  // namespace

std::vector<Paint> TokenPaints(std::string_view language, std::string_view scan) {
    std::vector<Paint> out;
    std::string copy;
    const std::string_view text = boostView(scan, copy);
    const char* const first = text.data();
    const char* const last = first + text.size();
    for (const Token& t : tokenSet(language)) {
        UnitCursor cursor(text);
        const char* at = first;
        std::size_t found = 0;
        boost::cmatch m;
        try {
            while (found < kMaxMatchesPerToken && at <= last) {
                if (t.starts != Starts::Anywhere) {
                    at = nextStart(t.starts, first, at, last);
                    if (at == last) break;
                }
                auto flags = at == first ? boost::match_default : boost::match_prev_avail;
                if (t.starts != Starts::Anywhere) flags |= boost::match_continuous;
                if (!boost::regex_search(at, last, m, *t.re, flags)) {
                    if (t.starts == Starts::Anywhere) break;
                    ++at;  // no match begins here: on to the next possible start
                    continue;
                }
                const auto b = static_cast<std::size_t>(m[0].first - first);
                const auto e = static_cast<std::size_t>(m[0].second - first);
                const std::int32_t start = cursor.at(b);
                const std::int32_t end = cursor.at(e);
                if (e > b) {
                    out.push_back({{start, end}, t.role});
                    ++found;
                    at = m[0].second;
                } else {
                    // None of the patterns matches empty; a search would otherwise stand still.
                    if (m[0].second == last) break;
                    at = m[0].second + 1;
                }
            }
        } catch (const std::runtime_error&) {
            // Boost gives up on a search it finds too costly; the matches found so far stay.
        }
    }
    return out;
}

}  // namespace tamsor::highlight
