// Word moves of the text views under Wine, worked out here instead of in Wine's rich edit,
// whose own forward word move leaves its caret past the end of the text when it reaches the end
// (the next key that moves the caret then crashes it). The rule is the control's own: a word is
// a run of characters above U+0020, everything else (space, tab, line breaks, control
// characters) separates words.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace tamsor::app {

/// Whether the control counts `c` as part of a word.
bool IsWordUnit(char16_t c);

/// Where Ctrl+Right goes from `pos` in `text`: past the rest of the word there, then past the
/// separators after it (the start of the next word, or the end of `text`).
std::size_t WordRight(std::u16string_view text, std::size_t pos);

/// Where Ctrl+Left goes from `pos`: back over separators, then to the start of the word before.
std::size_t WordLeft(std::u16string_view text, std::size_t pos);

/// What a double click at `pos` selects: from the start of the word there to the start of the
/// next one (the word with the separators after it), as [start, end).
std::pair<std::size_t, std::size_t> WordAt(std::u16string_view text, std::size_t pos);

}  // namespace tamsor::app
