// Aligning the lines of two texts: which lines of the old text come back unchanged in the new one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tamsor::document {

/// One stretch of an alignment: old lines [OldBegin, OldEnd) and new lines [NewBegin, NewEnd).
/// Equal stretches are the same lines on both sides, line for line; the others are replaced
/// (one side may be empty: lines only deleted or only inserted).
struct LineRun {
    std::size_t OldBegin = 0;
    std::size_t OldEnd = 0;
    std::size_t NewBegin = 0;
    std::size_t NewEnd = 0;
    bool Equal = false;
};

/// Aligns two texts given as lines. The runs cover both sides in order, without gaps, and no
/// two replaced runs are adjacent. Built to stay near linear for a few scattered edits in a
/// very long text: the equal head and tail are trimmed, the middle is anchored on lines that
/// occur once on each side (longest increasing run of them), recursively between anchors, and
/// short stretches left over are aligned by a diff of bounded cost; whatever is left is one
/// replaced run.
std::vector<LineRun> AlignLines(const std::vector<std::string_view>& oldLines,
                                const std::vector<std::string_view>& newLines);

}  // namespace tamsor::document
