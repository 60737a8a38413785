// Trimming and lower-casing of UTF-8 text by Unicode properties.
#pragma once

#include <string>
#include <string_view>

namespace tamsor::text {

/// The text without White_Space code points at either end; invalid bytes count as text.
std::string_view TrimSpace(std::string_view s);

/// Every code point mapped by its simple lower-case mapping; invalid bytes become U+FFFD.
std::string ToLowerUtf8(std::string_view s);

}  // namespace tamsor::text
