// The in-memory form of one open file, and reading and writing it.
//
// A save changes only what the user edited: the record remembers the bytes it was read from
// (its Source), and Encode writes every line and every character the user left alone as those
// very bytes, in the document's encoding; a line the user left alone keeps its own line break,
// and a break typed or made by an edit follows the document's line-break style.
// Text is what the edit control shows and gives back: invalid UTF-8 after a mark appears as one
// U+FFFD per invalid byte, an unpaired surrogate of a UTF-16 file in its three-byte form (see
// text/utf.h); both keep their bytes until the user edits them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "document/rows.h"

namespace tamsor::document {

/// How a file's bytes are encoded. Values outside 0..6 print and write as UTF-8.
enum class Encoding : int {
    UTF8 = 0,
    UTF8BOM = 1,
    UTF16LE = 2,
    UTF16BE = 3,
    ShiftJIS = 4,
    EucJP = 5,
    ISO2022JP = 6,
};

/// The seven encodings in the order the encoding menu lists them.
inline constexpr Encoding kEncodings[] = {
    Encoding::UTF8,     Encoding::UTF8BOM, Encoding::UTF16LE,   Encoding::UTF16BE,
    Encoding::ShiftJIS, Encoding::EucJP,   Encoding::ISO2022JP,
};

/// "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE", "Shift-JIS", "EUC-JP", "JIS".
std::string EncodingString(Encoding e);
/// "CRLF" for "\r\n", "CR" for "\r", "LF" otherwise.
std::string NewlineLabel(std::string_view newline);

/// The largest file Open accepts, in bytes.
inline constexpr std::size_t kMaxFileSize = 33554432;

/// Bytes to UTF-8 text (the Shift-JIS hook of Open).
using Decoder = std::function<Result<std::string>(std::string_view bytes)>;
/// UTF-8 text to bytes (the Shift-JIS hook of Encode and Save).
using Encoder = std::function<Result<std::string>(std::string_view text)>;

/// A text that is never changed in place, held by the fields that keep a file as it was read
/// or written (a file's bytes, the text shown for them, the text as last saved). Copies share
/// one buffer: when a file's bytes are its text, the three fields cost one buffer, not three.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string text)
        : text_(std::make_shared<const std::string>(std::move(text))) {}
    SharedText& operator=(std::string text) { return *this = SharedText(std::move(text)); }
    SharedText& operator=(const char* text) { return *this = SharedText(std::string(text)); }

    const std::string& str() const { return text_ ? *text_ : Empty(); }
    operator std::string_view() const { return str(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.text_ == b.text_ || a.str() == b.str();
    }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

/// The file a document's text came from, as last read or written: Encode compares Text with
/// Shown and writes what is unchanged as the bytes it came from.
struct Source {
    /// False when no file stands behind the text (a new document): Encode encodes all of it.
    bool Known = false;
    /// The encoding Bytes are in; a document now in another encoding is encoded whole.
    document::Encoding Encoding = document::Encoding::UTF8;
    /// The whole file, byte-order mark included.
    SharedText Bytes;
    /// The text shown for Bytes: Text right after Open or after a successful Save. The same
    /// buffer as Bytes when the file is its own text (UTF-8 without a mark).
    SharedText Shown;
    /// Reads pieces of Bytes back (the decoder Open was given), to check that the bytes kept
    /// around an edit in a Shift-JIS line are the characters shown; without it such a line is
    /// encoded whole.
    Decoder Decode;
};

struct Document {
    std::string Path;
    std::string Title;
    /// UTF-8, with unpaired surrogates in their three-byte form. May hold U+0000 exactly as the
    /// file did (Open keeps it so that an unedited file saves byte for byte); the shell must
    /// refuse it before the text reaches an edit control.
    std::string Text;
    std::string Language = "Plain Text";
    document::Encoding Encoding = document::Encoding::UTF8;
    std::string Newline;
    bool Dirty = false;
    bool Table = false;
    bool Visual = false;
    /// The text as last read or written (a new document's first text); shares Source.Shown's
    /// buffer after Open and Save.
    SharedText Original;
    Rows Data;
    std::vector<std::string> VisualPrefixes;
    long long Caret = 0;
    /// Set by Open and by a successful Save.
    document::Source Source;
    /// The user chose the line-break style: the next save writes every break as Newline.
    /// Otherwise a line the user left alone keeps its own break. Cleared by a successful Save.
    bool RewriteBreaks = false;

    /// The file's bytes for Text in this document's encoding and line-break style: every line
    /// and character that is unchanged since the Source was taken keeps its bytes, an unchanged
    /// line's end its own line break (unless RewriteBreaks); every other break is written as
    /// Newline (as it is in Text when Newline is empty). An unpaired surrogate that has to be
    /// encoded in UTF-8 or Shift-JIS is an error.
    Result<std::string> Encode(const Encoder& encoder) const;
    /// Writes Encode's bytes through a temporary file and an atomic replace; on success updates
    /// Path, Title, Dirty, Original and Source (which then describes the bytes just written).
    /// On failure the record and the target are unchanged.
    Status Save(const std::string& path, const Encoder& encoder);
};

/// Reads a file of at most kMaxFileSize bytes and detects its encoding, line breaks and language.
/// Text is valid UTF-8 apart from unpaired surrogates (three-byte form) of a UTF-16 file;
/// invalid bytes after a UTF-8 mark read as one U+FFFD each. The decoder is kept in Source.
///
/// Detection, first match wins: a mark (UTF-8, UTF-16 LE, UTF-16 BE); 7-bit bytes holding an
/// ISO-2022-JP shift; valid UTF-8; whichever of Shift-JIS and EUC-JP reads the bytes without
/// error, and when both do the one with fewer rare characters (RareJisCode in jis.h; Shift-JIS
/// on a tie); else Shift-JIS through the decoder, as any other file.
Result<Document> Open(const std::string& path, const Decoder& decoder);

/// Open, with the file read as `encoding` whatever detection would say (the encoding menu's
/// reopen). A mark the encoding has is skipped when present; a UTF-8 or UTF-16 file read
/// without its mark keeps it as U+FEFF. Bytes that are no character read as U+FFFD (in
/// Shift-JIS: what the decoder makes of them) and keep their bytes on save.
Result<Document> OpenAs(const std::string& path, Encoding encoding, const Decoder& decoder);

/// The text for `bytes` taken as `encoding` (no mark is looked for or skipped), or an error
/// when Shift-JIS is asked for without a decoder.
Result<std::string> DecodeAs(std::string_view bytes, Encoding encoding, const Decoder& decoder);

/// The error that refuses to write a text in `encoding` because of characters the encoding has
/// no form for (an unpaired surrogate counts as one except in UTF-16): names the first one, its
/// line and column (from 1, in characters) and how many more there are. Lines equal to a line
/// of `kept` (the text shown for the bytes a save keeps) are passed over. Nothing when every
/// character can be written. `encoder` answers for Shift-JIS, one character at a time.
std::optional<Error> Unrepresentable(std::string_view text, Encoding encoding,
                                     const Encoder& encoder, std::string_view kept = {});

/// "\r\n" when the text has a CR LF pair, else "\r" when it has a CR, else "\n".
std::string DetectNewline(std::string_view text);

/// UTF-16 bytes (an odd last byte ignored) to UTF-8; an unpaired surrogate keeps its value in
/// the three-byte form, which the UTF-16 encoder writes back as the lone unit.
std::string decodeUTF16(std::string_view bytes, bool bigEndian);

}  // namespace tamsor::document
