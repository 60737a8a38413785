// The table view: stand-in until the list view shows the rows.
#include "shell/table_view.h"

namespace tamsor::shell {

void TableView::fill(Tab&) {}
void TableView::toggle() {}
void TableView::openCellEditor(Tab&, int, int) {}
void TableView::commitCell() {}

void TableView::forgetTab(const Tab& t) {
    if (editingTab_ != &t) return;
    if (cell_) DestroyWindow(cell_);
    cell_ = nullptr;
    editingTab_ = nullptr;
}

void TableView::resizeFonts(int) {}

}  // namespace tamsor::shell
