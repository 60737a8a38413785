/*
 * Checks word movement and double-click selection on UTF-16 text. A move right lands on the next
 * word's start or the text's end, a move left on the start of a word, and WordAt returns the range
 * between two such stops.
 */
#include "app/word_moves.h"

#include <gtest/gtest.h>

namespace tamsor::app {
namespace {

struct MoveCase {
    const char* what;
    std::u16string_view text;
    // The moves right and left both start at `from`; neither continues from the other's result.
    std::size_t from, right, left;
};

TEST(WordMoves, FollowTheControlsRule) {
    // \r is the control's line break; separators are the units up to U+0020.
    const MoveCase cases[] = {
        {"inside the first word", u"ab cd", 1, 3, 0},
        {"from a word's start", u"ab cd", 3, 5, 0},
        {"inside the last word: to the end, not past it", u"ab cd", 4, 5, 3},
        {"at the end: stays", u"ab cd", 5, 5, 3},
        {"a run of separators is crossed whole", u"ab \t  cd", 2, 6, 0},
        {"over a line break to the next line's word", u"ab\rcd", 0, 3, 0},
        {"trailing separators at the end", u"ab  \r", 0, 5, 0},
        {"punctuation belongs to the word", u"a.b, c", 0, 5, 0},
        {"an empty text", u"", 0, 0, 0},
        {"a position past the end counts as the end", u"ab", 9, 2, 0},
        {"surrogate pairs are word units", u"\U0001F600\U0001F600 x", 1, 5, 0},
    };
    for (const MoveCase& c : cases) {
        EXPECT_EQ(WordRight(c.text, c.from), c.right) << c.what;
        EXPECT_EQ(WordLeft(c.text, c.from), c.left) << c.what;
    }
}

// The end is exclusive and takes in a trailing line break: in "ab\rcd\r" position 4 gives 3 to 6.
// At the end of the text the last word is selected.
TEST(WordMoves, DoubleClickSelectsTheWordWithTheSeparatorsAfterIt) {
    EXPECT_EQ(WordAt(u"ab cd", 1), std::make_pair(std::size_t{0}, std::size_t{3}));
    EXPECT_EQ(WordAt(u"ab cd", 4), std::make_pair(std::size_t{3}, std::size_t{5}));
    EXPECT_EQ(WordAt(u"ab cd", 5), std::make_pair(std::size_t{3}, std::size_t{5}));
    EXPECT_EQ(WordAt(u"ab\rcd\r", 4), std::make_pair(std::size_t{3}, std::size_t{6}));
    EXPECT_EQ(WordAt(u"", 0), std::make_pair(std::size_t{0}, std::size_t{0}));
}

}  // namespace
}  // namespace tamsor::app
