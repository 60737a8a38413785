// Fuzzes the UTF-8/UTF-16 conversions: valid UTF-8 round-trips exactly, and only valid UTF-8
// does.
#include <algorithm>
#include <string>

#include "fuzz_check.h"
#include "text/utf.h"

using namespace tamsor::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    const std::u16string u = Utf8ToUtf16(s);
    FUZZ_CHECK(Utf16Length(s) == u.size());
    const std::string back = Utf16ToUtf8(u);
    FUZZ_CHECK(IsValidUtf8(back));
    FUZZ_CHECK(IsValidUtf8(s) == (back == s));

    // Decoding forwards and backwards meets the same code points.
    std::u32string forward, backward;
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = DecodeUtf8(s, i);
        FUZZ_CHECK(d.len >= 1 && d.len <= 4 && i + d.len <= s.size());
        forward.push_back(d.cp);
        i += d.len;
    }
    if (IsValidUtf8(s)) {
        for (std::size_t i = s.size(); i > 0;) {
            const Decoded d = DecodeLastUtf8(s, i);
            FUZZ_CHECK(d.len >= 1 && d.len <= i);
            backward.push_back(d.cp);
            i -= d.len;
        }
        std::reverse(backward.begin(), backward.end());
        FUZZ_CHECK(forward == backward);
    }

    // The same bytes as UTF-16 units: conversion keeps every valid pair and unit.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
    const std::string fromUnits = Utf16ToUtf8(units);
    FUZZ_CHECK(IsValidUtf8(fromUnits));
    std::u16string cleaned;
    for (std::size_t i = 0; i < units.size();) {
        const Decoded d = DecodeUtf16(units, i);
        AppendUtf16(cleaned, d.cp);
        i += d.len;
    }
    FUZZ_CHECK(Utf8ToUtf16(fromUnits) == cleaned);
    return 0;
}
