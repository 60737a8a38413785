// UTF-8 and UTF-16 conversion. Invalid input decodes to U+FFFD, never fails.
//
// Document text is UTF-8 that may also hold lone surrogates in their generalized three-byte form
// (ED A0 80..ED BF BF, "WTF-8"): an edit control holds UTF-16 and can carry an unpaired
// surrogate, and a file that has one keeps it. Utf16ToWtf8 and Wtf8ToUtf16 are the conversions
// between a control's units and that text; the plain UTF-8 functions still turn surrogates into
// U+FFFD for every other caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamsor::text {

inline constexpr char32_t kReplacement = 0xFFFD;

/// One decoded code point and the number of code units it took.
struct Decoded {
    char32_t cp;
    std::size_t len;
};

/// Decodes the UTF-8 sequence starting at byte i (i < s.size()). An invalid or truncated
/// sequence, an overlong form, a surrogate or a value above U+10FFFF gives U+FFFD with len 1.
Decoded DecodeUtf8(std::string_view s, std::size_t i);

/// DecodeUtf8, except that a surrogate in its three-byte form (ED A0 80..ED BF BF) decodes to
/// the surrogate itself with len 3.
Decoded DecodeWtf8(std::string_view s, std::size_t i);

/// Decodes the code point whose last byte is at i-1 (i > 0); len is how far back it starts.
Decoded DecodeLastUtf8(std::string_view s, std::size_t i);

/// Decodes the UTF-16 code point at unit i; an unpaired surrogate gives U+FFFD with len 1.
Decoded DecodeUtf16(std::u16string_view s, std::size_t i);

/// True when every byte sequence is valid UTF-8 (the empty text is).
bool IsValidUtf8(std::string_view s);

/// Appends cp as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);
/// The code points of UTF-8 text (an invalid byte as U+FFFD, as DecodeUtf8 reads it).
std::u32string Utf8ToUtf32(std::string_view s);

/// AppendUtf8, except that a surrogate is written in its three-byte form.
void AppendWtf8(std::string& out, char32_t cp);

/// Appends cp as one or two UTF-16 units; invalid values become U+FFFD.
void AppendUtf16(std::u16string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

/// UTF-16 units (as an edit control gives them) to text: pairs become four-byte UTF-8 and an
/// unpaired surrogate keeps its value in the three-byte form. Exact: Wtf8ToUtf16 gives the
/// units back.
std::string Utf16ToWtf8(std::u16string_view s);
/// Text to UTF-16 units for an edit control: a three-byte surrogate becomes that lone unit;
/// any other invalid byte becomes U+FFFD, one per byte as DecodeUtf8 reads them.
std::u16string Wtf8ToUtf16(std::string_view s);

/// Byte offset of the first surrogate in three-byte form, or npos when there is none.
std::size_t FindSurrogate(std::string_view s);

/// Number of UTF-16 units the UTF-8 text converts to.
std::size_t Utf16Length(std::string_view s);

}  // namespace tamsor::text
