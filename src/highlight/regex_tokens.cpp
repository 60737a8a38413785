// The reference token pass: the six patterns compiled with Boost.Regex, matched over the UTF-8
// scan text; byte offsets become UTF-16 offsets in one forward walk per token.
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
#include "highlight/regex_tokens.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <locale>

#include "highlight/patterns.h"

namespace tamsor::highlight {
namespace {

constexpr auto kSyntax = boost::regex::perl | boost::regex::no_mod_m | boost::regex::no_mod_s |
                         boost::regex::nosubs | boost::regex::optimize;

boost::regex compile(const char* pattern) {
    boost::regex re;
    re.imbue(std::locale::classic());
    re.assign(pattern, kSyntax);
    return re;
}

const boost::regex& compiled(Pattern p) {
    static const boost::regex all[] = {
        compile(PatternText(Pattern::Keyword)), compile(PatternText(Pattern::Number)),
        compile(PatternText(Pattern::String)),  compile(PatternText(Pattern::Comment)),
        compile(PatternText(Pattern::Markup)),  compile(PatternText(Pattern::Markdown))};
    return all[static_cast<int>(p)];
}

// Boost finds no first character behind a leading `\b` and tries every position; for the two
// patterns that begin with one, the pass steps itself to the next word start where a match
// could begin and asks for a match anchored there. The positions are a superset of the real
// starts, so the first anchored match is the leftmost one, and at its start the anchored
// search picks the same alternative as an unanchored one.
enum class Starts { Anywhere, WordStartDigit, WordStartLetter };

Starts startsOf(Pattern p) {
    if (p == Pattern::Keyword) return Starts::WordStartLetter;
    if (p == Pattern::Number) return Starts::WordStartDigit;
    return Starts::Anywhere;
}

bool isWordByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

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

class UnitCursor {
public:
    explicit UnitCursor(std::string_view s) : s_(s) {}
    std::int32_t at(std::size_t byte) {
        for (; byte_ < byte; ++byte_) {
            const auto c = static_cast<unsigned char>(s_[byte_]);
            if ((c & 0xC0) == 0x80) continue;
            units_ += (c >= 0xF0) ? 2 : 1;
        }
        return units_;
    }

private:
    std::string_view s_;
    std::size_t byte_ = 0;
    std::int32_t units_ = 0;
};

// The text as Boost must see it for RE2's reading: a copy only when a form feed or vertical
// tab is present.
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

std::optional<std::vector<Paint>> RegexTokenPaints(std::string_view language,
                                                   std::string_view scan) {
    std::vector<Paint> out;
    std::string copy;
    const std::string_view text = boostView(scan, copy);
    const char* const first = text.data();
    const char* const last = first + text.size();
    for (const TokenRule& t : TokenSet(language)) {
        const boost::regex& re = compiled(t.pattern);
        const Starts starts = startsOf(t.pattern);
        UnitCursor cursor(text);
        const char* at = first;
        std::size_t found = 0;
        boost::cmatch m;
        try {
            while (found < kMaxMatchesPerToken && at <= last) {
                if (starts != Starts::Anywhere) {
                    at = nextStart(starts, first, at, last);
                    if (at == last) break;
                }
                auto flags = at == first ? boost::match_default : boost::match_prev_avail;
                if (starts != Starts::Anywhere) flags |= boost::match_continuous;
                if (!boost::regex_search(at, last, m, re, flags)) {
                    if (starts == Starts::Anywhere) break;
                    ++at;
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
                    if (m[0].second == last) break;
                    at = m[0].second + 1;
                }
            }
        } catch (const std::runtime_error&) {
            return std::nullopt;  // Boost gave up on a search it found too costly
        }
    }
    return out;
}

}  // namespace tamsor::highlight
