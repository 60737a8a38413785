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

/// Merges an edited visual text back into the source line by line: a line equal to the
/// produced visual line at its position gives back the source line; any other non-blank line
/// gets the prefix recorded for its position. The result has one line per edited line.
std::string MergeVisualMarkdown(std::string_view source, std::string_view produced,
                                std::string_view edited, const std::vector<std::string>& prefixes);

}  // namespace tamsor::structured
