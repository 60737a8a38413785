// The Markdown visual view (a second rich edit per tab) and its merge back into the source.
// Stand-in: the visual view is never shown, so it is never edited.
#pragma once

namespace tamsor::shell {

class VisualView {
public:
    /// Switches the active tab between its Markdown source and the visual view.
    void toggle();
};

}  // namespace tamsor::shell
