// The Markdown visual view: a second rich edit per tab showing the document without its markup
// (`structured::MarkdownToVisual`), headings in bold and larger type, and the merge of its edits
// back into the source (`structured::MergeVisual`) on leaving, on saving and on a recovery copy.
#pragma once

#include <windows.h>

#include "shell/workspace.h"

namespace tamsor::shell {

class VisualView : public WorkspaceListener {
public:
    // What it hears of the workspace.
    void zoomChanged(int oldZoom) override;

    /// Switches the active tab between its Markdown source and the visual view
    /// (`toggleMarkdown`). Leaving merges the visual view's edits into the source view.
    void toggle();
    /// Brings the document's text up to date with an edited visual view, which stays shown: the
    /// merged text becomes the document's text and the visual view's text the base of the next
    /// merge. Nothing when the tab is not in visual mode or its view was not edited.
    void sync(Tab& t);
    /// Colours of the visual view by the theme and the heading sizes (`applyVisualStyle`).
    void applyStyle(Tab& t);
    /// The same again after the look changed (theme, font, zoom), which resets the view's
    /// character formats: the headings of what the view shows now, the selection and the
    /// scroll position kept, no undo step added. Nothing when the tab is not in visual mode.
    void restyle(Tab& t);

private:
    /// Bold and larger type for the lines whose source was a heading.
    void formatHeadings(Tab& t);
};

}  // namespace tamsor::shell
