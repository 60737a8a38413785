// The motions and text objects beyond the text model's own: character search, WORDs, ends of
// words backward, paragraphs, the matching bracket, and the objects an operator or a visual
// selection takes (words, WORDs, paragraphs, quotes, brackets).
#pragma once

#include <optional>
#include <string_view>

#include "vim/snapshot.h"

namespace tamsor::vim {

/// The class a word motion sees: 0 blank, then 1 and 2 for the word and the other characters,
/// or 1 for every non-blank when `big` (WORDs).
int moveClass(char32_t c, bool big);

/// f F t T: the count-th `target` in the row after (f, t) or before (F, T) the position; t and
/// T stop one short. `again` (a repeat by ; or ,) lets t and T skip a target right beside the
/// position. Nothing when the row has too few.
std::optional<Cp> findInRow(const Snapshot& t, Cp pos, char kind, char32_t target,
                            std::int64_t count, bool again);

/// W B E (big) and w b e ge gE over words or WORDs, `count` times.
Cp wordMove(const Snapshot& t, Cp pos, char motion, bool big, std::int64_t count);

/// } and {: the next (previous) empty row, or the end (start) of the text.
Cp paragraphMove(const Snapshot& t, Cp pos, bool forward, std::int64_t count);

/// %: the bracket matching the first bracket at or after the position in its row.
std::optional<Cp> matchPair(const Snapshot& t, Cp pos);

/// * and #: the keyword under or after the position in its row (else the run of other
/// non-blank characters there); nothing for a row of blanks after it.
std::optional<CpSpan> keywordAt(const Snapshot& t, Cp pos);

/// The count-th whole-word `word` (a keyword not inside a longer one; a word of other
/// characters anywhere) after (before) the position, wrapping around the text's ends.
std::optional<Cp> findWord(const Snapshot& t, Cp from, std::u32string_view word, bool backward,
                           std::int64_t count);

/// What a text object covers: a span and whether it is whole rows.
struct ObjectSpan {
    CpSpan span;
    bool linewise = false;
};

/// The object named by the key after i (inner) or a (around): w W s p " ' ` ( ) b [ ] { } B < >.
std::optional<ObjectSpan> textObject(const Snapshot& t, Cp pos, char32_t key, bool around,
                                     std::int64_t count);

/// The number at or after the position in its row (decimal, a minus sign before it, 0x hex):
/// its span and its text with `delta` added; nothing when the row has none after the position.
struct NumberEdit {
    CpSpan span;
    std::u32string text;
};
std::optional<NumberEdit> addToNumber(const Snapshot& t, Cp pos, std::int64_t delta);

}  // namespace tamsor::vim
