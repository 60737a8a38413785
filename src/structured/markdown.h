// The Markdown visual form: line prefixes and inline marks taken off, and edits merged back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamsor::structured {

struct VisualMarkdown {
    std::string Text;                   ///< the visual lines joined by LF
    std::vector<std::string> Prefixes;  ///< one per source line, empty where none was taken
};

/// Takes off each line's prefix (heading mark, task marker, bullet, quote mark or list number)
/// and the inline bold, italic and code marks. Lines are split at LF after CR LF became LF.
VisualMarkdown MarkdownToVisual(std::string_view source);

/// Merges an edited visual text back into the source. The edited lines are aligned with the
/// produced ones by a line diff, so inserting or deleting lines shifts nothing: a line that
/// stands for a produced line (unchanged in place, or moved whole) gives back that line's
/// source line byte for byte; a changed line gets the prefix of the line it replaces and loses
/// its inline marks; an inserted line and a blank line get no prefix. The result has one line
/// per edited line. Where no line was inserted, deleted or moved, each line is compared with
/// the produced line at its own position.
std::string MergeVisualMarkdown(std::string_view source, std::string_view produced,
                                std::string_view edited, const std::vector<std::string>& prefixes);

/// The merged source, and for each of its lines the prefix that stands before the edited
/// visual line in it ("" where none does). With the edited text as the produced text, these
/// are the base of a later merge of further edits (a save that stays in the visual view).
struct MergedMarkdown {
    std::string Text;
    std::vector<std::string> Prefixes;
};
MergedMarkdown MergeVisual(std::string_view source, std::string_view produced,
                           std::string_view edited, const std::vector<std::string>& prefixes);

/// The lines of a text split at LF, a CR before it dropped; the last line after the final break
/// (empty when the text ends with one) included.
std::vector<std::string_view> SplitLines(std::string_view s);
/// Whether a line holds white space only (Unicode spaces included).
bool IsBlankLine(std::string_view s);

}  // namespace tamsor::structured
