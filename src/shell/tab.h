// One open document (`Tab`): the document record, its three views and what each feature keeps
// per tab. It names no feature object, so a feature can take a tab without the others.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/disk_change.h"
#include "app/session.h"
#include "document/document.h"
#include "emacs/engine.h"
#include "highlight/highlight.h"
#include "highlight/shown.h"
#include "shell/richedit_port.h"
#include "vim/engine.h"

namespace tamsor::shell {

/// A tab's Vim state (vimState) and the port of the view it was last used on.
struct VimTab {
    vim::VimState state;
    std::unique_ptr<RichEditPort> port;
};

/// A tab's colouring: what its source view shows and the runs a pass still has to paint.
struct ColourState {
    highlight::ShownColours shown;
    /// Where the edits since the shown colours last followed the text were made: the selections
    /// right before each (the last two seen, since the caret may be reported moved first) and
    /// after it.
    highlight::EditBounds bounds;
    struct Selection {
        std::int32_t a = 0, b = 0, length = 0;
    };
    Selection last, previous;
    /// The runs of the pass in progress, in painting order, and the next one to paint.
    std::vector<highlight::ColourRun> plan;
    std::size_t next = 0;
    /// What the plan was made for: the text's revision and the foreground of the theme.
    std::uint64_t revision = 0;
    highlight::Colour foreground = highlight::kUnknownColour;
    /// The count of whole-text replacements the shown colours belong to.
    std::uint64_t replacement = 0;
    /// The background last given to the whole text (kUnknownColour: none, the control's own).
    highlight::Colour background = highlight::kUnknownColour;
    /// The occurrence marks painted last, where they are in the text the colours follow.
    std::vector<highlight::Span> marks;
    bool pending() const { return next < plan.size(); }
    /// The whole text was given one text colour: no run of the pass in progress is left.
    void filled(highlight::Colour colour) {
        shown.fill(colour);
        plan.clear();
        next = 0;
    }
};

/// One open document and its views, and the tab's keyboard-mode states.
struct Tab {
    std::unique_ptr<document::Document> d = std::make_unique<document::Document>();
    HWND edit = nullptr;    ///< source view (rich edit)
    HWND visual = nullptr;  ///< Markdown visual view (rich edit)
    HWND table = nullptr;   ///< table view (report list view)
    /// The visual view was edited since its text was last set.
    bool visualDirty = false;
    /// The visual view's text as last produced or merged: the base its edits are merged against.
    std::string visualText;
    /// The Emacs mode's state of this tab (point, mark, argument, kill and yank chains).
    emacs::State emacs;
    /// The Vim state of the document view.
    VimTab vim;
    /// What the editor knows of the file on disk (another program may change it).
    app::DiskState disk;
    /// The user reopened the file in an encoding of their choice (the footer's menu): the
    /// session remembers it, so that the next start reads the file the same way.
    bool encodingChosen = false;
    /// A tab the session restored and the user has not shown yet: its file, view and place,
    /// read when the tab is first shown (`SessionKeeper::bringIn`). Its views are made then too
    /// (null till then).
    std::optional<app::SessionTab> waiting;
    /// Its file could not be read when it was first shown: the tab closes at once.
    bool unreadable = false;
    /// The text view's selection as (anchor, caret) as the session put it back: kept in the
    /// session while the view has that range (the control reports only the range).
    std::optional<std::pair<long, long>> selectionEnds;
    /// The recovery copy this tab was opened from, while it is still needed (until the tab's
    /// own copy is written, a save, or the user's choice not to save).
    std::string recoveredCopy;
    /// The file name of this tab's own recovery copy, given at its first copy.
    std::string recoveryCopy;
    /// Occurrence marks the last marking pass painted in the source view (0: none to clear).
    int matchCount = 0;
    /// What the source view shows of the colours and the colouring pass in progress.
    ColourState colour;

    /// The view a keyboard mode, the find bar and the caret's place act on: the visual view in
    /// the Markdown visual mode, else the source view (also under a table, whose grid has no
    /// caret of its own).
    HWND documentView() const { return d->Visual ? visual : edit; }
    /// The view that is shown: the table, else the visual view, else the source view.
    HWND activeView() const {
        if (d->Table) return table;
        return documentView();
    }
};

}  // namespace tamsor::shell
