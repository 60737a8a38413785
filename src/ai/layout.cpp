/*
 * Derives the panel's control boxes from the client size by integer arithmetic, with one split
 * value setting where the prompt ends and the result begins.
 */
#include "ai/layout.h"

#include <algorithm>

namespace tamsor::ai {

int PromptSplit(int height) {
    // Height 600 gives 14742 / 100 = 147.
    return std::max(115, (height * 42 - 10458) / 100);
}

std::optional<PanelLayout> LayoutPanel(int w, int h) {
    if (w < 410 || h < 405) return std::nullopt;
    const int c = PromptSplit(h);
    PanelLayout l;
    l.command = {34, 112, w - 270, 26};
    l.run = {w - 217, 105, 92, 34};
    l.stop = {w - 118, 105, 88, 34};
    l.prompt = {34, 205, w - 68, c - 58};
    l.result = {34, c + 219, w - 68, h - c - 301};
    l.insert = {w - 385, h - 52, 182, 35};
    l.newTab = {w - 194, h - 52, 170, 35};
    return l;
}

}  // namespace tamsor::ai
