// EUC-JP and ISO-2022-JP, read and written from the JIS tables (portable: the same on every
// system), and the tests that detection asks of Shift-JIS and EUC-JP bytes.
//
// Both share the mapping choices of the editor's Shift-JIS (code page 932): JIS X 0208 with
// NEC row 13 and the NEC-selected IBM rows 89 to 92; a code whose character an earlier code
// already has (code page 932's duplicates) is not read, so that every text reads back as the
// bytes it was read from. EUC-JP adds half-width katakana (0x8E) and JIS X 0212 (0x8F).
// ISO-2022-JP writes ESC $ B and ESC ( B only; it reads ESC $ @ as ESC $ B, ESC ( J as ASCII,
// ESC ( I (half-width katakana) and ESC $ ( D (JIS X 0212), and every line break ends a shift,
// so that each line reads alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tamsor::document {

/// A decoded text: every byte that is not part of a character reads as U+FFFD (one per byte;
/// one for a well-formed pair that names no character).
struct JisText {
    std::string text;
    std::size_t errors = 0;  ///< bytes or pairs read as U+FFFD
    std::size_t rare = 0;    ///< characters RareJisCode counts
    /// ISO-2022-JP only: the bytes are exactly what EncodeIso2022Jp writes for the text (no
    /// errors, only ESC $ B and ESC ( B, no shift that changes nothing, ASCII at every break
    /// and at the end).
    bool canonical = true;
};

JisText DecodeEucJp(std::string_view bytes);
JisText DecodeIso2022Jp(std::string_view bytes);

/// The bytes of `text`, or an error when a character has no form in the encoding (the caller
/// names it: see Unrepresentable in document.h).
Result<std::string> EncodeEucJp(std::string_view text);
Result<std::string> EncodeIso2022Jp(std::string_view text);

/// Whether a character can be written in EUC-JP or ISO-2022-JP.
bool EucJpHas(char32_t cp);
bool Iso2022JpHas(char32_t cp);

/// The length of the character (or of the bytes read as one U+FFFD) at bytes[i] in EUC-JP.
std::size_t EucJpCharLength(std::string_view bytes, std::size_t i);
/// True when the character at bytes[i], `length` bytes long, is one byte that reads as U+FFFD
/// but would start a character with the bytes after it.
bool EucJpDanglingLead(std::string_view bytes, std::size_t i, std::size_t length);

/// The rule that tells Shift-JIS from EUC-JP: a character is rare unless it is printable ASCII,
/// a tab or line break, or a JIS X 0208 character of rows 1 to 5 (symbols, digits, Latin
/// letters, hiragana, katakana) or 16 to 47 (the first level of kanji). Half-width katakana,
/// other rows, JIS X 0212 and user-defined characters are rare. `row` is 1..94 for a JIS X
/// 0208 character, 0 for anything else.
bool RareJisCode(int row, char32_t cp);

/// Shift-JIS bytes checked without decoding them: nothing when a byte or pair is not code page
/// 932 (a lone lead byte, a bad second byte, an undefined pair, 0x80, 0xA0, 0xFD to 0xFF),
/// else how many rare characters they hold.
std::optional<std::size_t> ShiftJisRare(std::string_view bytes);

/// True when the bytes are 7-bit and hold an ISO-2022-JP shift (ESC $ B, ESC $ @, ESC ( J,
/// ESC ( I or ESC $ ( D).
bool LooksIso2022Jp(std::string_view bytes);

}  // namespace tamsor::document
