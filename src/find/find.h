// The find bar's search and replace, on a text port: finding with wrap-around in both
// directions (letter case ignored), replacing the current match, and replacing every occurrence
// (letter case kept) as one undo step. The shell's find bar reads its fields, calls these and
// shows the messages they give.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "port/text_port.h"

namespace tamsor::find {

using port::Pos16;

/// A match: the units [start, end) of the text.
struct Match {
    Pos16 start = 0;
    Pos16 end = 0;
    friend bool operator==(const Match&, const Match&) = default;
};

/// The search text in the control's form: CR LF and lone LF become CR.
std::u16string Needle(std::u16string_view searchText);

/// The first match at or after `from` (forward), or the nearest one that ends at or before
/// `from` (backward), comparing code point by code point after simple lower-casing. No wrap.
std::optional<Match> Search(std::u16string_view haystack, std::u16string_view needle, Pos16 from,
                            bool backward);

/// What finding came to.
enum class FindResult {
    Found,       ///< the match is selected
    NotFound,    ///< nowhere in the text: the shell says NotFoundMessage
    EmptyNeedle  ///< nothing to search for: the shell shows the bar instead
};

/// findNext: from the selection's end (forward) or start (backward); when nothing is found
/// there, once more from the text's start (forward) or end (backward). Selects the match.
FindResult FindNext(port::TextPort& port, std::u16string_view searchText, bool backward);

/// "見つかりませんでした: " followed by the search text (UTF-8).
std::string NotFoundMessage(std::string_view searchText);

/// replaceSelection: when the selection equals the search text under case folding, replaces it
/// with `replacement`; then finds the next match forward. Does nothing for an empty search text.
FindResult ReplaceSelection(port::TextPort& port, std::u16string_view searchText,
                            std::u16string_view replacement);

/// replaceAll: replaces every non-overlapping occurrence, left to right, letter case and all
/// (unlike finding), as one undo step. Afterwards the selection's ends are on the lines and
/// columns they were on (clamped to the new lines) and the first visible line is the same.
/// Gives the number replaced (0: nothing changed).
int ReplaceAll(port::TextPort& port, std::u16string_view searchText,
               std::u16string_view replacement);

/// "%d件を置換しました" with the count.
std::string ReplacedMessage(int count);

/// Captions of the two message boxes.
inline constexpr std::string_view kFindCaption = "検索";
inline constexpr std::string_view kReplaceCaption = "置換";

}  // namespace tamsor::find
