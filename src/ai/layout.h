// The AI panel's geometry: where its controls go and where its bands are painted, from the
// client size.
#pragma once

#include <optional>

namespace tamsor::ai {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

/// The controls' places.
struct PanelLayout {
    Box command, run, stop, prompt, result, insert, newTab;
    friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

/// The height that the prompt band and the result band share out: (h × 42 − 10458) / 100, at
/// least 115.
int PromptSplit(int height);

/// The controls' places for a client area of width × height; none when it is narrower than
/// 410 or lower than 405 (the controls then stay where they are).
std::optional<PanelLayout> LayoutPanel(int width, int height);

}  // namespace tamsor::ai
