// Declarations of the generated Unicode tables (data in unicode_tables.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tamsor::text::unicode_tables {

/// A closed range of code points sharing one value (a Category or a Script).
struct Range {
    char32_t lo;
    char32_t hi;
    std::uint8_t value;
};

struct CaseMapping {
    char32_t from;
    char32_t to;
};

extern const std::uint8_t kAsciiCategory[128];
extern const std::span<const Range> kCategories;  // every assigned code point, Cn left out
extern const std::span<const Range> kScripts;     // Han, Hangul, Hiragana, Katakana
extern const std::span<const Range> kWhiteSpace;  // value unused
extern const std::span<const CaseMapping> kToLower;
extern const std::span<const CaseMapping> kToUpper;

}  // namespace tamsor::text::unicode_tables
