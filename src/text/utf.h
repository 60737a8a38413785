// UTF-8 and UTF-16 conversion. Invalid input decodes to U+FFFD, never fails.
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

/// Decodes the code point whose last byte is at i-1 (i > 0); len is how far back it starts.
Decoded DecodeLastUtf8(std::string_view s, std::size_t i);

/// Decodes the UTF-16 code point at unit i; an unpaired surrogate gives U+FFFD with len 1.
Decoded DecodeUtf16(std::u16string_view s, std::size_t i);

/// True when every byte sequence is valid UTF-8 (the empty text is).
bool IsValidUtf8(std::string_view s);

/// Appends cp as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

/// Appends cp as one or two UTF-16 units; invalid values become U+FFFD.
void AppendUtf16(std::u16string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

/// Number of UTF-16 units the UTF-8 text converts to.
std::size_t Utf16Length(std::string_view s);

}  // namespace tamsor::text
