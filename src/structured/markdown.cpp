// Markdown visual conversion and merge. The only translation unit that includes Boost.Regex.
#include "structured/markdown.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include <boost/regex.hpp>

#include "document/line_diff.h"

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::structured {
namespace {

// The patterns are matched one line at a time, and lines never hold LF. Matching therefore
// runs without match_not_dot_newline: Boost's flag would also stop "." at CR and form feed,
// which RE2's "." matches, and a lone CR may stand inside a line. "^" is the start of the line
// (no_mod_m), "\d" is ASCII only for char, and Perl alternation is leftmost-first like RE2's.
constexpr auto kSyntax = boost::regex::perl | boost::regex::no_mod_m | boost::regex::nosubs;

const boost::regex& prefixPattern() {
    static const boost::regex re(R"(^(#{1,6} |[-*+] \[[ xX]\] |[-*+] |> |\d+\. ))", kSyntax);
    return re;
}

const boost::regex& inlinePattern() {
    static const boost::regex re(R"((\*\*|__)(.+?)(\*\*|__)|(?m)(\*)([^*\n]+)(\*)|`([^`\n]+)`)",
                                 kSyntax);
    return re;
}

// Splits at LF after turning CR LF into LF; a lone CR stays inside its line.

// The first characters the prefix pattern can match; other lines skip the regex.
bool mayHavePrefix(std::string_view line) {
    if (line.empty()) return false;
    const char c = line[0];
    return c == '#' || c == '-' || c == '*' || c == '+' || c == '>' || (c >= '0' && c <= '9');
}

// The visual form of one inline match.
std::string_view visualForm(std::string_view m) {
    auto both = [&](std::string_view mark) {
        return m.size() >= 2 * mark.size() && m.substr(0, mark.size()) == mark &&
               m.substr(m.size() - mark.size()) == mark;
    };
    if (both("**") || both("__")) return m.substr(2, m.size() - 4);
    if (both("`") || both("*")) return m.substr(1, m.size() - 2);
    return m;  // bold opened and closed by different marks
}

void appendVisualLine(std::string& out, std::string_view line) {
    // Every alternative of the inline pattern starts with one of these; most lines have none.
    if (line.find_first_of("*_`") == std::string_view::npos) {
        out.append(line);
        return;
    }
    const char* const first = line.data();
    const char* const last = first + line.size();
    const char* at = first;
    boost::cmatch m;
    while (at != last) {
        // match_prev_avail: the text before `at` belongs to the line, so matching resumes
        // where the previous replacement ended, exactly as one left-to-right pass would.
        const auto flags = at == first ? boost::match_default : boost::match_prev_avail;
        if (!boost::regex_search(at, last, m, inlinePattern(), flags)) break;
        out.append(at, m[0].first);
        out.append(visualForm(std::string_view(m[0].first, m[0].second - m[0].first)));
        at = m[0].second;
    }
    out.append(at, last);
}

}  // namespace

VisualMarkdown MarkdownToVisual(std::string_view source) {
    VisualMarkdown result;
    result.Text.reserve(source.size());
    const std::vector<std::string_view> lines = SplitLines(source);
    result.Prefixes.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        boost::cmatch m;
        std::string prefix;
        if (mayHavePrefix(line) && boost::regex_search(line.data(), line.data() + line.size(), m,
                                                       prefixPattern(), boost::match_continuous)) {
            prefix.assign(m[0].first, m[0].second);
            line.remove_prefix(prefix.size());
        }
        result.Prefixes.push_back(std::move(prefix));
        if (i > 0) result.Text.push_back('\n');
        appendVisualLine(result.Text, line);
    }
    return result;
}

MergedMarkdown MergeVisual(std::string_view source, std::string_view produced,
                           std::string_view edited, const std::vector<std::string>& prefixes) {
    const std::vector<std::string_view> sourceLines = SplitLines(source);
    const std::vector<std::string_view> producedLines = SplitLines(produced);
    const std::vector<std::string_view> editedLines = SplitLines(edited);

    // What each edited line becomes: the source line of a produced line it stands for, or,
    // failing that, the edited text after the prefix of the line it replaces (if any).
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> sourceOf(editedLines.size(), kNone);
    std::vector<std::size_t> replaces(editedLines.size(), kNone);
    std::vector<bool> taken(producedLines.size(), false);

    const std::vector<document::LineRun> runs = document::AlignLines(producedLines, editedLines);
    for (const document::LineRun& run : runs) {
        const std::size_t paired = std::min(run.OldEnd - run.OldBegin, run.NewEnd - run.NewBegin);
        for (std::size_t k = 0; k < paired; ++k) {
            const std::size_t o = run.OldBegin + k, e = run.NewBegin + k;
            replaces[e] = o;
            if (run.Equal || editedLines[e] == producedLines[o]) {
                sourceOf[e] = o;
                taken[o] = true;
            }
        }
    }
    // A line moved elsewhere is deleted at its old place and inserted at its new one: an
    // inserted or changed line that is exactly a produced line left unused gets that line's
    // source back, first unused match first. Blank lines stay what they are.
    std::unordered_map<std::string_view, std::deque<std::size_t>> unused;
    for (const document::LineRun& run : runs) {
        if (run.Equal) continue;
        for (std::size_t o = run.OldBegin; o < run.OldEnd; ++o) {
            if (!taken[o] && !IsBlankLine(producedLines[o])) unused[producedLines[o]].push_back(o);
        }
    }
    if (!unused.empty()) {
        for (std::size_t e = 0; e < editedLines.size(); ++e) {
            if (sourceOf[e] != kNone) continue;
            const auto it = unused.find(editedLines[e]);
            if (it == unused.end() || it->second.empty()) continue;
            sourceOf[e] = it->second.front();
            it->second.pop_front();
        }
    }

    MergedMarkdown result;
    std::string& out = result.Text;
    out.reserve(source.size() + edited.size());
    result.Prefixes.reserve(editedLines.size());
    for (std::size_t e = 0; e < editedLines.size(); ++e) {
        if (e > 0) out.push_back('\n');
        const std::string_view line = editedLines[e];
        const std::size_t o = sourceOf[e] != kNone ? sourceOf[e] : replaces[e];
        const std::string_view prefix =
            o != kNone && o < prefixes.size() ? std::string_view(prefixes[o]) : std::string_view();
        if (sourceOf[e] != kNone && sourceOf[e] < sourceLines.size()) {
            out.append(sourceLines[sourceOf[e]]);
            result.Prefixes.emplace_back(prefix);
            continue;
        }
        // An unchanged line past the source is new text; it keeps the prefix of its line.
        const bool prefixed = !prefix.empty() && !IsBlankLine(line);
        if (prefixed) out.append(prefix);
        out.append(line);
        result.Prefixes.emplace_back(prefixed ? prefix : std::string_view());
    }
    return result;
}

std::string MergeVisualMarkdown(std::string_view source, std::string_view produced,
                                std::string_view edited, const std::vector<std::string>& prefixes) {
    return MergeVisual(source, produced, edited, prefixes).Text;
}

std::vector<std::string_view> SplitLines(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t lf = s.find('\n'); lf != std::string_view::npos; lf = s.find('\n', start)) {
        const std::size_t stop = lf > start && s[lf - 1] == '\r' ? lf - 1 : lf;
        lines.push_back(s.substr(start, stop - start));
        start = lf + 1;
    }
    lines.push_back(s.substr(start));
    return lines;
}

bool IsBlankLine(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf8(s, i);
        if (!text::IsSpace(d.cp)) return false;
        i += d.len;
    }
    return true;
}

}  // namespace tamsor::structured
