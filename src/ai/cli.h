// What passes between the AI panel and a command-line tool: the command box split into
// arguments, the text written to the tool's standard input, and the tool's output made text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tamsor::ai {

/// The command box's text as an argument list. Blanks and tabs separate arguments; a double or a
/// single quote opens quotes that the same character closes, and inside them everything is
/// literal. Quotes may open and close inside an argument ("a'b c'd" is "ab cd"); empty quotes
/// alone make no argument; quotes never closed take the rest of the text. A backslash is an
/// ordinary character.
std::vector<std::string> splitCLI(std::string_view text);

/// Put between the prompt and the document on the tool's standard input.
inline constexpr std::string_view kDocumentSeparator = "\n\n--- Current document ---\n";

/// The tool's standard input: the prompt, the separator, the document.
std::string StdinText(std::string_view prompt, std::string_view document);

/// Output longer than this many bytes is cut ...
inline constexpr std::size_t kOutputByteLimit = 4194304;
/// ... to this many code points, followed by kTruncatedNote.
inline constexpr std::size_t kOutputKeptCodePoints = 2097152;
inline constexpr std::string_view kTruncatedNote = "\n[Output truncated]";

/// How much of a tool's output is kept at all: more than the kept code points can take in
/// UTF-8 (4 bytes each), so the truncation below decides what is shown.
inline constexpr std::size_t kOutputCollectLimit = 16u << 20;

/// The tool's bytes as text: valid UTF-8 as it is, otherwise decoded as Shift-JIS, otherwise
/// the bytes unchanged; then cut to size (Truncate). `cut` says the bytes are the start of a
/// longer output: a character split at their end is left out before UTF-8 is checked.
std::string DecodeOutput(std::string bytes, bool cut = false);

/// Text longer than kOutputByteLimit bytes keeps its first kOutputKeptCodePoints code points and
/// gets kTruncatedNote; shorter text, and text with no more code points than are kept, is
/// returned as it is.
std::string Truncate(std::string text);

/// White space (ASCII and Unicode, the ideographic space included) removed from both ends.
std::string_view Trim(std::string_view s);

}  // namespace tamsor::ai
