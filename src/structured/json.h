// JSON re-indentation and the JSONL record operations of the format editor.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "structured/limits.h"

namespace tamsor::structured {

/// Re-indents the one JSON value in text token by token: strings, numbers and literals are
/// copied byte for byte, white space before the value is dropped and white space after it kept.
/// An empty indent means two spaces. Invalid JSON fails with a message naming what was found
/// and its line and column; output longer than maxSize bytes fails too.
Result<std::string> FormatJSON(std::string_view text, std::string_view indent,
                               std::size_t maxSize = kMaxFormattedSize);

/// Takes the formatted text piece by piece; returns false to stop (a failed write).
using JSONChunkWriter = std::function<bool(std::string_view)>;

/// FormatJSON handing the text to write in pieces of at most 64 KiB as it goes, so that a large
/// document can be written out without being held whole. On failure the pieces already written
/// are to be discarded: the message is FormatJSON's, or "cannot write the formatted text".
Status FormatJSONTo(std::string_view text, std::string_view indent, const JSONChunkWriter& write,
                    std::size_t maxSize = kMaxFormattedSize);

/// The one JSON value in text without any white space outside its strings.
Result<std::string> CompactJSON(std::string_view text);

/// A formatted JSONL record and the line index it was taken from.
struct JSONLRecord {
    Result<std::string> Text;
    long long Index = 0;
};

/// Formats line index of a JSONL text (lines split at LF, CR LF counted as LF), the index
/// clamped into the lines. Index is the clamped index even when formatting fails; a line that
/// is blank fails with "empty JSONL record".
JSONLRecord FormatJSONLRecord(std::string_view text, long long index);

/// Replaces line index of a JSONL text by the compacted record. The result uses the text's own
/// line ending (CR LF if it has one, else LF if it has no CR, else CR) between all lines.
/// Fails with the reader's message for an invalid record, or "record out of bounds".
Result<std::string> ReplaceJSONLRecord(std::string_view text, long long index,
                                       std::string_view record);

namespace detail {
/// The re-indenter written as a layout over the token scanner: two passes (measure, then write
/// into exactly that much). It states the layout plainly; FormatJSON must agree with it.
Result<std::string> FormatJSONByTokens(std::string_view text, std::string_view indent,
                                       std::size_t maxSize = kMaxFormattedSize);
}  // namespace detail

}  // namespace tamsor::structured
