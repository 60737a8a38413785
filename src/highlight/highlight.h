// Syntax colouring and occurrence marks as data: the rich-text form of a text, the coloured
// spans of the token pass and the other occurrences of a selection. The shell paints them.
//
// Positions here are UTF-16 units of the rich-text form (every line break one CR unit), which
// are the rich edit control's character positions; byte offsets appear only inside the token
// pass, which runs over UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamsor::highlight {

/// A range of UTF-16 units of the rich-text form, `End` exclusive.
struct Span {
    std::int32_t Start = 0;
    std::int32_t End = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

/// A Windows colour value, 0x00BBGGRR.
using Colour = std::uint32_t;
constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) {
    return static_cast<Colour>(r | (g << 8) | (b << 16));
}

/// The three colours of the source view by theme.
struct Palette {
    Colour foreground;
    Colour background;
    Colour occurrence;  ///< background of the marks on other occurrences
};
Palette EditorPalette(bool dark);

/// What a token colours; the name is the one readable snapshots use.
enum class Role { Keyword, Number, String, Comment, Markup, MarkupString, Markdown };
std::string_view RoleName(Role r);  ///< "kw", "num", "str", "com", "tag", "attr", "md"
Colour RoleColour(Role r);

/// One stretch to paint in a token's colour; later paints win where they overlap.
struct Paint {
    Span span;
    Role role;
    friend bool operator==(const Paint&, const Paint&) = default;
};

/// The largest text (UTF-8 bytes) that is coloured or marked.
inline constexpr std::size_t kMaxColourBytes = 131072;
/// At most this many matches of one token are painted.
inline constexpr std::size_t kMaxMatchesPerToken = 1200;
/// At most this many other occurrences are marked, of a selection of at most this many units.
inline constexpr int kMaxOccurrences = 240;
inline constexpr std::size_t kMaxNeedleUnits = 128;

/// The rich-text form of a text: CR LF and lone LF become one CR; UTF-16 units. The text is
/// UTF-8 that may hold lone surrogates in their three-byte form (as a document's text does).
std::u16string RichTextUnits(std::string_view text);
/// The same for units read from a control, whose breaks come back as CR LF or CR.
std::u16string RichTextUnits(std::u16string_view units);

/// The text the token pass reads: CR LF and then every remaining CR become LF, in UTF-8. A lone
/// surrogate becomes U+FFFD, which keeps the UTF-16 length (one unit either way).
std::string ScanText(std::u16string_view units);

/// True when a control text of `utf8Bytes` bytes is small enough to colour and mark.
constexpr bool WithinColourLimit(std::size_t utf8Bytes) {
    return utf8Bytes <= kMaxColourBytes;
}
/// The check before reading a control's text: false when `utf16Units` units are sure to be
/// too many bytes to colour (a unit is never less than one UTF-8 byte), so that an edit in a
/// large text does not copy the whole text only to learn it is over the limit.
constexpr bool MayBeWithinColourLimit(std::size_t utf16Units) {
    return utf16Units <= kMaxColourBytes;
}
/// UTF-8 length of UTF-16 units (a lone surrogate counts three bytes, as U+FFFD does).
std::size_t Utf8Length(std::u16string_view units);

/// The token pass: for the language's token set (in order), at most kMaxMatchesPerToken
/// non-overlapping leftmost-first matches of each token over the scan text, as spans of the
/// rich-text form in paint order. "Plain Text" gives nothing; a language without a set of its
/// own gets the code set (keywords, numbers, strings, comments). The scan text holds no CR.
std::vector<Paint> TokenPaints(std::string_view language, std::string_view scan);

/// The same colours as painting `paints` in order (later wins), as runs that do not overlap, in
/// text order: one paint per stretch of one role. A control that formats slowly is spared the
/// stretches a later token paints over again.
std::vector<Paint> PaintRuns(const std::vector<Paint>& paints, std::size_t length);

/// The other occurrences of units[selStart, selEnd): case-sensitive, scanned left to right
/// resuming after every match (so matches never overlap), skipping those that overlap the
/// selection; at most `limit`. Empty for an invalid selection or limit, a needle longer than
/// kMaxNeedleUnits or one holding a CR or LF.
std::vector<Span> OtherOccurrences(std::u16string_view units, std::int32_t selStart,
                                   std::int32_t selEnd, int limit);

/// Resolves paints (later wins) into one role (as an int) per UTF-16 unit of a text of
/// `length` units; -1 where no paint reached.
std::vector<int> RolesPerUnit(const std::vector<Paint>& paints, std::size_t length);

/// A readable form of coloured text: every maximal run of one role as {name:text}, the rest as
/// it is, e.g. `{kw:if} ({num:0x1F})`. `units` is the rich-text form.
std::string Snapshot(std::u16string_view units, const std::vector<Paint>& paints);

}  // namespace tamsor::highlight
