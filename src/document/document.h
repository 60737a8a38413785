// The in-memory form of one open file, and reading and writing it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tamsor::document {

/// How a file's bytes are encoded. Values outside 0..4 print and write as UTF-8.
enum class Encoding : int {
    UTF8 = 0,
    UTF8BOM = 1,
    UTF16LE = 2,
    UTF16BE = 3,
    ShiftJIS = 4,
};

/// "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE", "Shift-JIS".
std::string EncodingString(Encoding e);
/// "CRLF" for "\r\n", "CR" for "\r", "LF" otherwise.
std::string NewlineLabel(std::string_view newline);

/// The largest file Open accepts, in bytes.
inline constexpr std::size_t kMaxFileSize = 33554432;

/// Bytes to UTF-8 text (the Shift-JIS hook of Open).
using Decoder = std::function<Result<std::string>(std::string_view bytes)>;
/// UTF-8 text to bytes (the Shift-JIS hook of Encode and Save).
using Encoder = std::function<Result<std::string>(std::string_view text)>;

using Rows = std::vector<std::vector<std::string>>;

struct Document {
    std::string Path;
    std::string Title;
    /// UTF-8. May hold U+0000 exactly as the file did (Open keeps it so that an unedited file
    /// saves byte for byte); the shell must replace it before the text reaches an edit control.
    std::string Text;
    std::string Language = "Plain Text";
    document::Encoding Encoding = document::Encoding::UTF8;
    std::string Newline;
    bool Dirty = false;
    bool Table = false;
    bool Visual = false;
    std::string Original;
    Rows Data;
    std::vector<std::string> VisualPrefixes;
    long long Caret = 0;

    /// The file's bytes for Text in this document's encoding and line-break style.
    Result<std::string> Encode(const Encoder& encoder) const;
    /// Writes the file through a temporary file and an atomic replace; on success updates
    /// Path, Title, Dirty and Original. On failure the record and the target are unchanged.
    Status Save(const std::string& path, const Encoder& encoder);
};

/// Reads a file of at most kMaxFileSize bytes and detects its encoding, line breaks and language.
Result<Document> Open(const std::string& path, const Decoder& decoder);

/// "\r\n" when the text has a CR LF pair, else "\r" when it has a CR, else "\n".
std::string DetectNewline(std::string_view text);

/// UTF-16 bytes (an odd last byte ignored) to UTF-8; unpaired surrogates become U+FFFD.
std::string decodeUTF16(std::string_view bytes, bool bigEndian);

}  // namespace tamsor::document
