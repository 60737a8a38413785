// Shared helpers of the chrome tests: a fixed-advance text measurer and op lookups.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/layout.h"

namespace tamsor::chrome {

// Readable rectangles in test failures.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

}  // namespace tamsor::chrome

namespace tamsor::chrome::test {

/// 7 pixels per character, whatever the font.
inline int fakeMeasure(Font, std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return 7 * n;
}

inline ChromeTab tab(std::string title, bool dirty = false) {
    return {std::move(title), dirty};
}

/// A window of `width` by 700 at 96 dpi with a plain-text document open.
inline ChromeInput window(int width) {
    ChromeInput in;
    in.width = width;
    in.height = 700;
    in.tabs = {tab("notes.txt")};
    in.active = 0;
    in.document =
        ActiveDocument{"C:\\docs\\notes.txt", "Plain Text", false, false, "UTF-8", "\r\n", 0, 0};
    in.mode.keyMode = "Windows";
    in.measure = fakeMeasure;
    return in;
}

inline std::vector<TextOp> texts(const ChromeLayout& l) {
    std::vector<TextOp> out;
    for (const DrawOp& op : l.ops) {
        if (auto* t = std::get_if<TextOp>(&op)) out.push_back(*t);
    }
    return out;
}

inline std::optional<TextOp> findText(const ChromeLayout& l, std::string_view text) {
    for (const TextOp& t : texts(l)) {
        if (t.text == text) return t;
    }
    return std::nullopt;
}

inline bool hasText(const ChromeLayout& l, std::string_view text, Rect r) {
    for (const TextOp& t : texts(l)) {
        if (t.text == text && t.rect == r) return true;
    }
    return false;
}

inline bool hasFill(const ChromeLayout& l, Rect r, Role role) {
    for (const DrawOp& op : l.ops) {
        if (auto* f = std::get_if<FillOp>(&op); f && f->rect == r && f->role == role) return true;
    }
    return false;
}

}  // namespace tamsor::chrome::test
