// JSON re-indentation and the JSONL record operations of the format editor.
#pragma once

#include <cstddef>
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

}  // namespace tamsor::structured
