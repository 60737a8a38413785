// Finding with the find bar's options: match case, whole word and regular expressions (Boost.Regex
// over code points), the match count with its bound, replacement templates and replace all. With
// every option off the bar keeps using find.h's functions, which behave as they always did.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "find/find.h"
#include "port/text_port.h"

namespace tamsor::find {

/// The three toggles of the find bar.
struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    bool any() const { return matchCase || wholeWord || regex; }
    friend bool operator==(const Options&, const Options&) = default;
};

/// A match with its capture groups ([0] is the whole match; a group that took no part is
/// {-1, -1}).
struct Groups {
    std::vector<Match> group;
};

/// What a search came to.
enum class Outcome {
    Found,
    None,
    TooComplex  ///< the regular expression gave up after its bounded effort: TooComplexMessage
};

/// A letter, mark, number or connector (underscore): what whole word and `\w` take as part of a
/// word.
bool IsWordChar(char32_t cp);

/// A compiled search: the search text (in the control's form, see Needle) with the options.
/// Regular expressions see the text as code points, every line break as "\n".
class Matcher {
public:
    Matcher(std::u16string_view searchText, Options options);
    ~Matcher();
    Matcher(Matcher&&) noexcept;
    Matcher& operator=(Matcher&&) noexcept;

    /// False for an empty search text or an invalid pattern.
    bool valid() const;
    /// The invalid pattern's error (Japanese, UTF-8); empty when valid or empty.
    const std::string& error() const { return error_; }
    const Options& options() const { return options_; }

    /// The first match that starts at or after `from` (a position inside a surrogate pair
    /// moves back to the pair's start). The text before `from` is context for `^`, `\b`,
    /// look-behind and whole word.
    Outcome First(std::u16string_view text, Pos16 from, Groups& out) const;
    /// The nearest match that starts before `from` and ends at or before it.
    Outcome Last(std::u16string_view text, Pos16 from, Groups& out) const;

private:
    struct Regex;
    Options options_;
    std::u16string needle_;
    std::vector<char32_t> folded_;  // the literal needle, folded when letter case is ignored
    std::unique_ptr<Regex> regex_;
    std::string error_;
    /// ASCII letters, digits, spaces and underscores every match of the regular expression
    /// starts with (folded when letter case is ignored); empty when the pattern has none.
    std::u16string prefix_;
    /// The units a match can start with (a literal's first character in every case the fold
    /// accepts; the prefix's first character for an expression), at most four, repeated to
    /// fill; `startCount` is 0 when the search cannot use them (more than four, or an astral
    /// character with letter case ignored).
    std::array<char16_t, 4> startUnits_{};
    int startCount_ = 0;

    /// The first position at or after `p` that holds one of `startUnits_`; npos when none.
    std::size_t nextStart(std::u16string_view text, std::size_t p) const;
    Pos16 literalAt(std::u16string_view text, std::size_t p) const;
    bool wordBounded(std::u16string_view text, Pos16 start, Pos16 end) const;
    /// The first position at or after `p` where `prefix_` stands; npos when none.
    std::size_t prefixFrom(std::u16string_view text, std::size_t p) const;
};

/// "正規表現が複雑すぎるため検索を中止しました" and friends.
std::string TooComplexMessage();

/// The replacement for one match: `$1`…`$9` the groups (empty when a group took no part),
/// `$&` the whole match, `$$` one dollar; any other `$` stays as it is. Line breaks become the
/// control's CR. Without the regex option the template is taken literally.
std::u16string ExpandTemplate(std::u16string_view text, const Groups& m,
                              std::u16string_view replacement, bool regex);

/// The count of matches and which one is selected.
struct Count {
    int current = 0;          ///< 1-based index of the match equal to the selection; 0 when none
    int total = 0;            ///< matches counted, at most the bound
    bool capped = false;      ///< more than the bound exist
    bool tooComplex = false;  ///< the regular expression gave up
    bool invalid = false;     ///< an empty search text or an invalid pattern: nothing counted
};

/// The default bound of the count.
inline constexpr int kCountBound = 1000;

/// Counts the non-overlapping matches left to right (an empty match moves on by one character),
/// stopping past `bound`.
Count CountMatches(const Matcher& m, std::u16string_view text, port::Selection selection,
                   int bound = kCountBound);

/// The bar's label: "3 / 17", "17件" when the selection is no match, "3 / 1000+", "1000+件",
/// "0件"; empty for an invalid matcher.
std::string CountLabel(const Count& c, int bound = kCountBound);

/// findNext with options: like FindNext, wrapping around. An empty match at the caret of an
/// empty selection is stepped over so that finding again moves on.
Outcome FindNextWith(port::TextPort& port, const Matcher& m, bool backward);

/// replaceSelection with options: when the selection is exactly a match, replaces it with the
/// expanded template; then finds the next match.
Outcome ReplaceSelectionWith(port::TextPort& port, const Matcher& m,
                             std::u16string_view replacement);

/// The outcome of replacing all.
struct ReplaceAllResult {
    int count = 0;
    bool tooComplex = false;  ///< nothing was changed
};

/// replaceAll with options: every match left to right replaced by its expanded template, as one
/// undo step; the caret stays where it was in the text around it (moved along by the edits
/// before it; inside a replaced match, at the start of its replacement).
ReplaceAllResult ReplaceAllWith(port::TextPort& port, const Matcher& m,
                                std::u16string_view replacement);

/// A go-to-line request: "line" or "line:column", both 1-based; spaces around are ignored.
struct LineColumn {
    int line = 1;
    int column = 1;
};
std::optional<LineColumn> ParseGoToLine(std::string_view text);

/// The position of a line and column in text with CR line breaks, clamped: a line past the last
/// is the last, a column past the line's end is its end; a column counts code points.
Pos16 GoToLinePosition(std::u16string_view text, LineColumn where);

}  // namespace tamsor::find
