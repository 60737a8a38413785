// The table view of CSV and TSV documents (a report list view per tab) and its cell editor.
// The grid shows the document's rows; a committed cell is written into the document's text at
// once as a splice of that cell's bytes (table::Sheet), so the text is always current and
// switching views never rewrites it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <unordered_map>

#include "base/error.h"
#include "shell/handles.h"
#include "shell/workspace.h"
#include "table/table.h"

namespace tamsor::shell {

/// Control id of the cell editor.
inline constexpr int kIdCellEditor = 711;

class TableView : public WorkspaceListener {
public:
    // What it hears of the workspace.
    void tabCreated(Tab& t) override;
    void themeChanged() override;
    void fontsChanged() override;
    void zoomChanged(int oldZoom) override;

    /// Reads the tab's text (line breaks as LF) into its rows and where they lie; the reader's
    /// error, with no rows, when the text has too many rows.
    Status load(Tab& t);
    /// Reads the tab's text (`load`) and builds its grid.
    void fill(Tab& t);
    /// Rebuilds the tab's grid from its rows (refreshTable).
    void refresh(Tab& t);
    /// Gives the grid the text of one cell it paints (LVN_GETDISPINFOW).
    void cellText(const Tab& t, NMLVDISPINFOW& info) const;
    /// The grids' colours follow a change of theme; every grid is painted again whole.
    void refreshTheme();
    /// Takes a new grid's header drawing and colours over (called once per list view).
    void install(HWND list);
    /// Paints a grid in the theme's colours (NM_CUSTOMDRAW of a list view): rows in the grid
    /// colours, the selection bar in the chrome's pressed colour, grid lines in its rule colour.
    LRESULT customDraw(NMLVCUSTOMDRAW& cd) const;
    /// Colours of the cell editor (WM_CTLCOLOREDIT): the dark theme's, or none for the system's.
    HBRUSH cellColors(HDC dc);
    /// Where a tab's grid is: its selected row (0 when none) and the first row it shows.
    struct Place {
        int row = 0;
        int top = 0;
    };
    Place place(const Tab& t) const;
    /// Selects `row` of the tab's grid and scrolls `top` to the top (both clamped to its rows),
    /// keeping the selected row in view.
    void showRow(Tab& t, long long row, long long top);
    /// Switches the active tab between the table and its text (toggleTable).
    void toggle();
    /// Opens the cell editor on an item and sub-item (startEditCell; also a double click).
    void openCellEditor(Tab& t, int item, int subItem);
    /// Writes the open cell edit back (commitCell: Enter, or the editor lost the focus).
    void commitCell();
    /// Closes the open cell editor, dropping its text (cancelCell: Esc).
    void cancelCell();
    /// Commits the open cell and opens the next column's cell of the same row (Tab).
    void nextCell();
    /// A tab goes away: its cell editor and its rows' places with it.
    void forgetTab(const Tab& t);
    /// Rebuilds the table font and rescales the column widths from the zoom before the change
    /// (resizeTableFonts).
    void resizeFonts(int previousZoom);
    /// Places the open cell editor over its cell again, after its list view scrolled
    /// (positionWheelCell); nothing unless `list` holds the open editor.
    void positionEditor(HWND list);
    HFONT font() const { return font_.get(); }
    /// The open cell editor, or none.
    HWND cellEditor() const { return cell_; }

private:
    /// The grid's subclass (its object in the subclass data): the header drawn in the chrome's
    /// colours, the cell editor's colours and focus loss.
    static LRESULT CALLBACK listProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR ref);
    void setCell(Tab& t, std::size_t row);

    UniqueFont font_;
    UniqueBrush cellBrush_;
    Tab* editingTab_ = nullptr;  ///< the tab whose cell editor is open
    HWND cell_ = nullptr;        ///< that cell editor
    int row_ = 0, col_ = 0;      ///< the cell being edited
    struct Rows {
        table::Layout layout;  ///< where each row lies in the text
        bool edited = false;   ///< a commit changed the text since the grid was built
    };
    std::unordered_map<const Tab*, Rows> layouts_;
};

}  // namespace tamsor::shell
