// The table view of CSV and TSV documents (a report list view per tab) and its cell editor.
// Stand-in: the list view exists but is never filled or shown.
#pragma once

#include <windows.h>

#include "shell/handles.h"

namespace tamsor::shell {

struct Tab;

/// Control id of the cell editor.
inline constexpr int kIdCellEditor = 711;

class TableView {
public:
    /// Fills a tab's list view from its document's rows.
    void fill(Tab& t);
    /// Switches the active tab between the table and its text.
    void toggle();
    /// Opens the cell editor on an item and sub-item (a double click).
    void openCellEditor(Tab& t, int item, int subItem);
    /// Writes the open cell edit back (its editor lost the focus).
    void commitCell();
    /// A tab goes away: its cell editor with it.
    void forgetTab(const Tab& t);
    /// Rebuilds the table font and rescales the column widths from the zoom before the change.
    void resizeFonts(int previousZoom);
    HFONT font() const { return font_.get(); }
    /// The open cell editor, or none.
    HWND cellEditor() const { return cell_; }

private:
    UniqueFont font_;
    Tab* editingTab_ = nullptr;  ///< the tab whose cell editor is open
    HWND cell_ = nullptr;        ///< that cell editor
};

}  // namespace tamsor::shell
