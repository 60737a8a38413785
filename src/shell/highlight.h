// Syntax colouring of the active tab and the marks on other occurrences of the selected word.
// Stand-in: nothing is coloured yet.
#pragma once

namespace tamsor::shell {

class Highlighter {
public:
    /// Colours the active tab's source view (timer 1).
    void colorActiveTab();
    /// Marks the other occurrences of the word at the caret (timer 3).
    void markOccurrences();
};

}  // namespace tamsor::shell
