/*
 * Steps an index over UTF-16 units, clamped to the text's length first; WordAt builds on both
 * moves.
 */
#include "app/word_moves.h"

#include <algorithm>

namespace tamsor::app {

bool IsWordUnit(char16_t c) {
    // U+0000 counts as a word character although it lies below the space.
    return c == 0 || c > u' ';
}

std::size_t WordRight(std::u16string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    while (pos < text.size() && IsWordUnit(text[pos])) ++pos;
    while (pos < text.size() && !IsWordUnit(text[pos])) ++pos;
    return pos;
}

std::size_t WordLeft(std::u16string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    while (pos > 0 && !IsWordUnit(text[pos - 1])) --pos;
    while (pos > 0 && IsWordUnit(text[pos - 1])) --pos;
    return pos;
}

std::pair<std::size_t, std::size_t> WordAt(std::u16string_view text, std::size_t pos) {
    const std::size_t end = WordRight(text, pos);
    // In "ab  cd", position 1 gives end 4 and start 0.
    return {WordLeft(text, end), end};
}

}  // namespace tamsor::app
