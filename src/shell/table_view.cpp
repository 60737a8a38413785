// The table view: the grid of a CSV or TSV tab, the cell editor over one cell, and the switch
// between the grid and the text.
#include "shell/table_view.h"

#include <commctrl.h>

#include <algorithm>

#include "app/lines.h"
#include "app/titles.h"
#include "chrome/layout.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/failure_log.h"
#include "shell/richedit.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window.h"

namespace tamsor::shell {
namespace {

constexpr DWORD kCellStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// The cell editor's size where the cell is too small to type in.
constexpr int kMinCellWidth = 40, kFallbackCellWidth = 100;
constexpr int kMinCellHeight = 20, kFallbackCellHeight = 24;
// Dark theme colours of the grid.
constexpr COLORREF kDarkGridBackground = RGB(27, 30, 34);
constexpr COLORREF kDarkGridText = RGB(225, 228, 234);
// The subclass of a list view that hands its cell editor's notifications to the main window.
constexpr UINT_PTR kListSubclass = 2;
// Columns are deleted one by one; a grid never has more than this.
constexpr int kMaxColumnDeletes = 1024;

bool isDelimited(const document::Document& d) {
    return d.Language == "CSV" || d.Language == "TSV";
}

bool isTsv(const document::Document& d) {
    return d.Language == "TSV";
}

int columnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void insertColumn(HWND list, int j) {
    std::wstring caption = wide(table::ColumnCaption(j));
    LVCOLUMNW col{};
    col.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.cx = table::ColumnWidth(theApp.settings.zoom);
    col.pszText = caption.data();
    col.iSubItem = j;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(j), reinterpret_cast<LPARAM>(&col));
}

bool subItemRect(HWND list, int row, int col, RECT& r) {
    r = {};
    r.top = col;
    r.left = LVIR_LABEL;
    return SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&r)) != 0;
}

COLORREF chromeRef(chrome::Role role) {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark), role).colorref();
}

void fillRect(HDC dc, const RECT& r, COLORREF color) {
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// The header in the chrome's colours: each caption on the strip background with a rule at its
// right and bottom edges, and the strip background right of the last column.
LRESULT drawHeader(NMCUSTOMDRAW& cd) {
    switch (cd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPREPAINT: {
            const RECT r = cd.rc;
            fillRect(cd.hdc, r, chromeRef(chrome::Role::StripBackground));
            fillRect(cd.hdc, {r.right - 1, r.top, r.right, r.bottom},
                     chromeRef(chrome::Role::Rule));
            fillRect(cd.hdc, {r.left, r.bottom - 1, r.right, r.bottom},
                     chromeRef(chrome::Role::Rule));
            wchar_t caption[64] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = caption;
            item.cchTextMax = 63;
            SendMessageW(cd.hdr.hwndFrom, HDM_GETITEMW, cd.dwItemSpec,
                         reinterpret_cast<LPARAM>(&item));
            SetBkMode(cd.hdc, TRANSPARENT);
            SetTextColor(cd.hdc, chromeRef(chrome::Role::PrimaryText));
            RECT text{r.left + 6, r.top, r.right - 6, r.bottom};
            DrawTextW(cd.hdc, caption, -1, &text,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
            return CDRF_SKIPDEFAULT;
        }
        case CDDS_POSTPAINT: {
            RECT client{};
            GetClientRect(cd.hdr.hwndFrom, &client);
            const int count =
                static_cast<int>(SendMessageW(cd.hdr.hwndFrom, HDM_GETITEMCOUNT, 0, 0));
            RECT last{};
            if (count > 0) {
                SendMessageW(cd.hdr.hwndFrom, HDM_GETITEMRECT, static_cast<WPARAM>(count - 1),
                             reinterpret_cast<LPARAM>(&last));
            }
            if (last.right < client.right) {
                fillRect(cd.hdc, {last.right, 0, client.right, client.bottom},
                         chromeRef(chrome::Role::StripBackground));
                fillRect(cd.hdc, {last.right, client.bottom - 1, client.right, client.bottom},
                         chromeRef(chrome::Role::Rule));
            }
            return CDRF_DODEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

}  // namespace

// The cell editor's notifications reach the list view, its parent; the one that matters,
// EN_KILLFOCUS (commit), goes on to the main window. The header's drawing is ours too.
LRESULT CALLBACK TableView::listProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                     DWORD_PTR ref) {
    TableView& self = *reinterpret_cast<TableView*>(ref);
    if (msg == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lp);
        if (nm->code == static_cast<UINT>(NM_CUSTOMDRAW) &&
            nm->hwndFrom == reinterpret_cast<HWND>(SendMessageW(w, LVM_GETHEADER, 0, 0))) {
            return drawHeader(*reinterpret_cast<NMCUSTOMDRAW*>(lp));
        }
    }
    if (msg == WM_COMMAND && LOWORD(wp) == kIdCellEditor) {
        if (HIWORD(wp) == EN_KILLFOCUS) SendMessageW(theApp.hwnd, WM_COMMAND, wp, lp);
        return 0;
    }
    if (msg == WM_CTLCOLOREDIT && reinterpret_cast<HWND>(lp) == self.cellEditor()) {
        if (HBRUSH b = self.cellColors(reinterpret_cast<HDC>(wp))) {
            return reinterpret_cast<LRESULT>(b);
        }
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(w, listProc, kListSubclass);
    return DefSubclassProc(w, msg, wp, lp);
}

namespace {

// The grid's colours by the theme: the dark ones, or the system's window colours (so a grid
// built in the dark theme turns light again).
void applyColors(HWND list) {
    const bool dark = theApp.settings.dark;
    const COLORREF background = dark ? kDarkGridBackground : GetSysColor(COLOR_WINDOW);
    SendMessageW(list, LVM_SETBKCOLOR, 0, background);
    SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, background);
    SendMessageW(list, LVM_SETTEXTCOLOR, 0, dark ? kDarkGridText : GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace

void TableView::refreshTheme() {
    for (auto& tab : theApp.tabs) {
        if (!tab->table) continue;
        applyColors(tab->table);
        // The whole grid, its header and scroll bars included: nothing of the old theme stays.
        RedrawWindow(tab->table, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (cell_) InvalidateRect(cell_, nullptr, TRUE);
}

void TableView::install(HWND list) {
    if (!list) return;
    SetWindowSubclass(list, listProc, kListSubclass, reinterpret_cast<DWORD_PTR>(this));
    applyColors(list);
}

LRESULT TableView::customDraw(NMLVCUSTOMDRAW& cd) const {
    const bool dark = theApp.settings.dark;
    const COLORREF background = dark ? kDarkGridBackground : GetSysColor(COLOR_WINDOW);
    const COLORREF text = dark ? kDarkGridText : GetSysColor(COLOR_WINDOWTEXT);
    switch (cd.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPREPAINT: {
            // The selection bar in the chrome's pressed colour, not the system's highlight.
            HWND list = cd.nmcd.hdr.hwndFrom;
            const auto item = static_cast<int>(cd.nmcd.dwItemSpec);
            const bool selected =
                (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) &
                 LVIS_SELECTED) != 0;
            cd.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
            cd.clrText = selected ? chromeRef(chrome::Role::PrimaryText) : text;
            cd.clrTextBk = selected ? chromeRef(chrome::Role::Pressed) : background;
            return CDRF_NEWFONT;
        }
        case CDDS_POSTPAINT: {
            // Grid lines in the rule colour: below every row shown and right of every column.
            HWND list = cd.nmcd.hdr.hwndFrom;
            RECT client{};
            GetClientRect(list, &client);
            HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
            RECT head{};
            if (header && IsWindowVisible(header)) GetWindowRect(header, &head);
            const int top = static_cast<int>(head.bottom - head.top);
            const COLORREF rule = chromeRef(chrome::Role::Rule);
            const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            const int first = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
            int bottom = top;
            for (int i = std::max(first, 0); i < count; ++i) {
                RECT r{};
                r.left = LVIR_BOUNDS;
                if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(i),
                                  reinterpret_cast<LPARAM>(&r))) {
                    break;
                }
                if (r.top > client.bottom) break;
                fillRect(cd.nmcd.hdc, {client.left, r.bottom - 1, client.right, r.bottom}, rule);
                bottom = r.bottom;
            }
            if (count > 0 && first >= 0 && first < count) {
                const int columns = columnCount(list);
                for (int j = 0; j < columns; ++j) {
                    RECT r{};
                    if (!subItemRect(list, first, j, r)) continue;
                    // Column 0's label rectangle ends where its column ends.
                    fillRect(cd.nmcd.hdc, {r.right - 1, top, r.right, bottom}, rule);
                }
            }
            return CDRF_DODEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

HBRUSH TableView::cellColors(HDC dc) {
    if (!theApp.settings.dark) return nullptr;
    if (!cellBrush_) cellBrush_.reset(CreateSolidBrush(kDarkGridBackground));
    SetTextColor(dc, kDarkGridText);
    SetBkColor(dc, kDarkGridBackground);
    return cellBrush_.get();
}

Status TableView::load(Tab& t) {
    auto& d = *t.d;
    // The grid reads the text as the source view gives it back: line breaks as LF (a file of
    // CR line ends is rows, not one long line). The save keeps the file's own breaks.
    if (d.Text.find('\r') != std::string::npos) d.Text = app::normalizeLines(d.Text);
    Result<table::Parsed> read = table::Read(d.Text, isTsv(d));
    if (!read) {
        d.Data.clear();
        layouts_.erase(&t);
        return read.error();
    }
    table::Parsed parsed = std::move(read).value();
    d.Data = std::move(parsed.rows);
    layouts_[&t] = {std::move(parsed.layout), false};
    return {};
}

void TableView::fill(Tab& t) {
    (void)load(t);
    refresh(t);
}

void TableView::refresh(Tab& t) {
    HWND list = t.table;
    if (!list || !t.d->Table) return;
    const auto& rows = t.d->Data;
    // WM_SETREDRAW TRUE sets WS_VISIBLE: a grid built while hidden stays hidden.
    const bool visible = (GetWindowLongPtrW(list, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible) SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (int k = 0; k < kMaxColumnDeletes; ++k) {
        if (!SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) break;
    }
    const int columns = static_cast<int>(table::ColumnCount(rows));
    for (int j = 0; j < columns; ++j) insertColumn(list, j);
    const std::size_t shown = std::min(rows.size(), table::kMaxShownRows);
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(shown), 0);
    applyColors(list);
    if (visible) {
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
}

// After a commit only the edited row changes: it is painted again (and columns are added when it
// grew past them), so the grid keeps its scroll position and selection.
void TableView::setCell(Tab& t, std::size_t row) {
    HWND list = t.table;
    const int columns = columnCount(list);
    const int wanted = static_cast<int>(std::min(t.d->Data[row].size(), table::kMaxShownColumns));
    for (int j = columns; j < wanted; ++j) insertColumn(list, j);
    if (row < table::kMaxShownRows) {
        SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
    }
}

void TableView::cellText(const Tab& t, NMLVDISPINFOW& info) const {
    LVITEMW& item = info.item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    item.pszText[0] = L'\0';
    const auto& rows = t.d->Data;
    if (item.iItem < 0 || item.iSubItem < 0) return;
    const auto row = static_cast<std::size_t>(item.iItem);
    const auto col = static_cast<std::size_t>(item.iSubItem);
    if (row >= rows.size() || col >= rows[row].size()) return;
    const std::wstring text = wide(rows[row][col]);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    std::copy_n(text.data(), n, item.pszText);
    item.pszText[n] = L'\0';
}

void TableView::toggle() {
    Tab* t = theApp.activeTab();
    if (!t || !isDelimited(*t->d)) return;
    auto& d = *t->d;
    if (d.Table) {
        commitCell();
        // The text is current after every commit: it goes into the source view as it is, and
        // only when a commit changed it (the view still holds it otherwise).
        d.Table = false;
        if (auto it = layouts_.find(t); it != layouts_.end() && it->second.edited) {
            const ScopedFlag suppress(theApp.suppressChange);
            streamText(t->edit, app::ControlText(d.Text));
            it->second.edited = false;
        }
        applyLineHeight(t->edit);
    } else {
        d.Text = getDocumentText(t->edit);
        if (Status read = load(*t); !read) {
            mbox(theApp.hwnd, "CSV/TSVを表として読み込めません: " + read.error().message(),
                 app::kAppName, MB_ICONWARNING);
            return;
        }
        d.Table = true;
        refresh(*t);
    }
    activateView(*t);
    updateFooter();
}

TableView::Place TableView::place(const Tab& t) const {
    return {std::max(ListView_GetNextItem(t.table, -1, LVNI_SELECTED), 0),
            std::max(ListView_GetTopIndex(t.table), 0)};
}

void TableView::showRow(Tab& t, long long row, long long top) {
    const int rows = ListView_GetItemCount(t.table);
    if (rows <= 0) return;
    const int selected = static_cast<int>(std::clamp<long long>(row, 0, rows - 1));
    ListView_SetItemState(t.table, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(t.table, selected, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    // Scrolled to the end first, so that the row wanted at the top comes in at the top.
    ListView_EnsureVisible(t.table, rows - 1, FALSE);
    ListView_EnsureVisible(t.table, static_cast<int>(std::clamp<long long>(top, 0, rows - 1)),
                           FALSE);
    ListView_EnsureVisible(t.table, selected, FALSE);
}

void TableView::openCellEditor(Tab& t, int item, int subItem) {
    if (item < 0 || subItem < 0) return;
    if (static_cast<std::size_t>(item) >= t.d->Data.size() ||
        static_cast<std::size_t>(subItem) >= table::kMaxShownColumns) {
        return;
    }
    commitCell();
    HWND list = t.table;
    if (subItem >= columnCount(list)) return;
    RECT r;
    if (!subItemRect(list, item, subItem, r)) return;
    const int width = r.right - r.left < kMinCellWidth ? kFallbackCellWidth : r.right - r.left;
    const int height = r.bottom - r.top < kMinCellHeight ? kFallbackCellHeight : r.bottom - r.top;
    const auto& row = t.d->Data[static_cast<std::size_t>(item)];
    const auto col = static_cast<std::size_t>(subItem);
    HWND cell = createChild({.cls = L"EDIT",
                             .text = col < row.size() ? std::string_view(row[col]) : "",
                             .style = kCellStyle,
                             .x = r.left,
                             .y = r.top,
                             .width = width,
                             .height = height,
                             .parent = list,
                             .id = kIdCellEditor});
    if (!cell) return;
    SetWindowSubclass(list, listProc, kListSubclass, reinterpret_cast<DWORD_PTR>(this));
    theApp.wheel.install(cell, WheelKind::CellEditor, list);
    row_ = item;
    col_ = subItem;
    editingTab_ = &t;
    cell_ = cell;
    if (font_) setFont(cell, font_.get());
    SendMessageW(cell, EM_SETSEL, 0, -1);
    SetFocus(cell);
}

void TableView::commitCell() {
    if (!editingTab_ || !cell_) return;
    Tab& t = *editingTab_;
    HWND cell = cell_;
    // Cleared first: destroying the editor takes its focus, and that EN_KILLFOCUS finds
    // nothing open.
    editingTab_ = nullptr;
    cell_ = nullptr;
    const std::string value = getText(cell);
    DestroyWindow(cell);
    auto& d = *t.d;
    const auto row = static_cast<std::size_t>(row_);
    auto layout = layouts_.find(&t);
    if (row < d.Data.size() && layout != layouts_.end()) {
        // Breaks typed into the cell take the document's style; every other byte stays.
        table::Sheet sheet{d.Text, d.Data, layout->second.layout, isTsv(d),
                           d.Newline.empty() ? std::string_view("\n") : d.Newline};
        if (sheet.Commit(row, static_cast<std::size_t>(col_), value).changed) {
            layout->second.edited = true;
            d.Dirty = true;
            updateTabTitle(t);
            titleBar();
            setCell(t, row);
        }
    }
    if (&t == theApp.activeTab()) SetFocus(t.table);
}

void TableView::cancelCell() {
    if (!editingTab_ || !cell_) return;
    Tab& t = *editingTab_;
    HWND cell = cell_;
    editingTab_ = nullptr;
    cell_ = nullptr;
    DestroyWindow(cell);
    SetFocus(t.table);
}

void TableView::nextCell() {
    if (!editingTab_ || !cell_) return;
    Tab& t = *editingTab_;
    const int row = row_, col = col_;
    commitCell();
    openCellEditor(t, row, col + 1);
}

void TableView::forgetTab(const Tab& t) {
    layouts_.erase(&t);
    if (editingTab_ != &t) return;
    if (cell_) DestroyWindow(cell_);
    cell_ = nullptr;
    editingTab_ = nullptr;
}

void TableView::resizeFonts(int previousZoom) {
    const int zoom = theApp.settings.zoom;
    UniqueFont font = makeFont(theApp.settings.fontFace, theApp.settings.fontSize, zoom);
    if (!font) return;
    for (auto& tab : theApp.tabs) {
        HWND list = tab->table;
        if (!list) continue;
        const auto top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
        if (tab->d->Table && previousZoom != zoom) {
            const int columns = columnCount(list);
            for (int j = 0; j < columns; ++j) {
                const auto width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, j, 0));
                SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(j),
                             table::RescaledColumnWidth(width, previousZoom, zoom));
            }
            // Wine's header keeps traces of the old column edges otherwise.
            if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0))) {
                InvalidateRect(header, nullptr, TRUE);
            }
        }
        const auto now = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        if (now != top) theApp.wheel.scrollTableRows(list, top - now);
        if (editingTab_ == tab.get() && cell_) {
            setFont(cell_, font.get());
            positionEditor(list);
        }
    }
    font_ = std::move(font);
}

void TableView::positionEditor(HWND list) {
    if (!editingTab_ || !cell_ || editingTab_->table != list) return;
    RECT r;
    if (!subItemRect(list, row_, col_, r)) return;
    const int height = std::max<int>(1, r.bottom - r.top);
    const auto top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    if (row_ < top) r.top = -(height + 1);  // scrolled out upward: above the visible area
    SetWindowPos(cell_, nullptr, r.left, r.top, std::max<int>(1, r.right - r.left), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TableView::tabCreated(Tab& t) {
    install(t.table);
}

void TableView::themeChanged() {
    refreshTheme();
}

void TableView::fontsChanged() {
    resizeFonts(theApp.settings.zoom);
}

void TableView::zoomChanged(int oldZoom) {
    resizeFonts(oldZoom);
}

}  // namespace tamsor::shell
