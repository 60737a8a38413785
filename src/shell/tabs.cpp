// Tabs and files.
#include "shell/tabs.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shellapi.h>

#include <algorithm>

#include "app/lines.h"
#include "app/titles.h"
#include "document/delimited.h"
#include "document/language.h"
#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/later.h"
#include "shell/recovery.h"
#include "shell/richedit.h"
#include "shell/winapi.h"
#include "shell/window.h"

namespace tamsor::shell {
namespace {

constexpr DWORD kEditStyle = 0x403111C4;
constexpr DWORD kVisualStyle = 0x40211144;
constexpr DWORD kEventMask = ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE;
// Room for the largest document in UTF-16 units, with every break as CR LF.
constexpr long kTextLimit = 0x7FFFFFFE;

// Puts a whole text into a view with change tracking suppressed; the snapshots the engines keep
// are dropped by the EN_CHANGE this sends.
void putText(HWND edit, std::string_view text) {
    app.suppressChange = true;
    const std::u16string units = app::ControlText(text);
    showCertainScrollBars(edit, units);
    streamText(edit, units);
    app.suppressChange = false;
}

int indexOf(const Tab& t) {
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
        if (app.tabs[i].get() == &t) return static_cast<int>(i);
    }
    return -1;
}

Error nulError() {
    return Error("the file contains U+0000 (NUL) characters, which the editor cannot show");
}

// Makes a tab for a document and shows it. The text goes into the control last, when the
// control already has its final size, fonts, colours, line height, zoom and wrap, and the
// scroll bars a long text is sure to need: Wine's rich edit lays the whole text out again on
// each of those changes after the text is in (seconds per MiB), and once more when a scroll bar
// appears.
void addTab(std::unique_ptr<document::Document> doc) {
    auto tab = std::make_unique<Tab>();
    tab->d = std::move(doc);
    auto& d = *tab->d;
    // The text is kept aside until the control has taken everything else.
    std::string text = std::move(d.Text);
    d.Text.clear();

    tab->edit = cw(L"RICHEDIT50W", "", kEditStyle, 0, 0, 0, 100, 100, app.hwnd, 0);
    setTextLimit(tab->edit, kTextLimit);
    setEventMask(tab->edit, kEventMask);
    applyWrap(tab->edit);
    tab->visual = cw(L"RICHEDIT50W", "", kVisualStyle, 0, 0, 0, 100, 100, app.hwnd, 0);
    setTextLimit(tab->visual, kTextLimit);
    modalInstall(tab->edit);
    modalInstall(tab->visual);
    setEventMask(tab->visual, kEventMask);
    tab->table = cw(WC_LISTVIEWW, "", WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                    0, 100, 100, app.hwnd, 0);
    SendMessageW(tab->table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x10021, 0x10021);

    Tab& t = *tab;
    app.tabs.push_back(std::move(tab));
    const int index = static_cast<int>(app.tabs.size()) - 1;
    std::wstring itemText = wide(d.Title);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = itemText.data();
    SendMessageW(app.tabCtl, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));

    applyTheme(t);
    if (d.Table) fillTable(t);
    // Active and laid out while still empty, so the control has its final size.
    resetKeyboardStates(t);
    switchTab(index);
    d.Text = std::move(text);
    putText(t.edit, d.Text);
    setModify(t.edit, false);
    updateFooter();
}

}  // namespace

void newTab(std::string_view text, std::string_view title) {
    auto d = std::make_unique<document::Document>();
    d->Text = std::string(text);
    d->Title = title.empty() ? app::UntitledTitle(app.tabs.size()) : std::string(title);
    d->Encoding = document::Encoding::UTF8;
    d->Newline = std::string(1, '\n');  // (GCC 12 warns wrongly on assigning "\n")
    d->Language = "Plain Text";
    d->Original = d->Text;
    addTab(std::move(d));
}

void openPath(std::string_view path) {
    std::wstring w = wide(path);
    const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return;
    full.resize(got);
    const std::string abs = utf8(full);

    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
        if (app.tabs[i]->d->Path == abs) {
            switchTab(static_cast<int>(i));
            return;
        }
    }
    auto opened = document::Open(abs, platform::decodeSJIS);
    if (!opened) {
        showError(app::OpenFailure(opened.error().message()));
        return;
    }
    if (app::ContainsNul(opened.value().Text)) {
        // Dropping or replacing the characters would change the file on the next save.
        showError(app::OpenFailure(nulError().message()));
        return;
    }
    addTab(std::make_unique<document::Document>(std::move(opened.value())));
    SetTimer(app.hwnd, kTimerColor, 250, nullptr);
}

void switchTab(int i) {
    if (i < 0 || i >= static_cast<int>(app.tabs.size())) return;
    if (Tab* cur = activeTab(); cur && cur != app.tabs[static_cast<std::size_t>(i)].get()) {
        resetKeyboardStates(*cur);
    }
    resetPendingSequence();
    app.active = i;
    SendMessageW(app.tabCtl, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
    for (std::size_t k = 0; k < app.tabs.size(); ++k) {
        Tab& t = *app.tabs[k];
        const bool on = static_cast<int>(k) == i;
        show(t.edit, on && !t.d->Table && !t.d->Visual);
        show(t.table, on && t.d->Table);
        show(t.visual, on && !t.d->Table && t.d->Visual);
    }
    updateFooter();
    chromeEnsureActiveVisible();
    layout();
    SetTimer(app.hwnd, kTimerColor, 250, nullptr);
    SetFocus(activeView(*app.tabs[static_cast<std::size_t>(i)]));
    titleBar();
}

void activateView(Tab& t) {
    resetKeyboardStates(t);
    switchTab(app.active);
}

void titleBar() {
    Tab* t = activeTab();
    if (!t || !app.hwnd) return;
    setText(app.hwnd, app::WindowTitle(t->d->Path, t->d->Title, t->d->Dirty));
}

void updateFooter() {
    if (!activeTab()) return;
    refreshModeLabel();
    titleBar();
    chromeInvalidate();
}

void updateTabTitle(Tab& t) {
    const int i = indexOf(t);
    if (i < 0) return;
    std::wstring text = wide(app::TabItemText(t.d->Title, t.d->Dirty));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(app.tabCtl, TCM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    chromeInvalidate();
}

void onChanged(HWND control) {
    Tab* tab = nullptr;
    for (auto& t : app.tabs) {
        if (t->edit == control || t->visual == control) tab = t.get();
    }
    if (!tab) return;
    // The Vim and Emacs text snapshots are dropped here once their engines keep them.
    if (app.suppressChange || app.formatting) return;
    if (control == tab->edit) {
        tab->d->Dirty = true;
        gutterRepaint();
        updateTabTitle(*tab);
        SetTimer(app.hwnd, kTimerColor, 420, nullptr);
        SetTimer(app.hwnd, kTimerOccurrences, 440, nullptr);
        if (tab == activeTab()) {
            titleBar();
            chromeInvalidate();
        }
    } else {
        tab->visualDirty = true;
        tab->d->Dirty = true;
        titleBar();
        chromeInvalidate();
    }
}

void syncTab(Tab& t) {
    if (&t == activeTab()) resetPendingSequence();
    auto& d = *t.d;
    if (d.Visual && t.visualDirty) {
        // The Markdown visual merge arrives with the visual view; until then the visual view
        // is never shown, so it cannot have been edited.
        return;
    }
    if (d.Table) {
        if (!d.Data.empty() && d.Dirty) {
            d.Text = document::WriteDelimited(d.Data, d.Language == "TSV", d.Newline);
        }
        return;
    }
    d.Text = app::normalizeLines(getText(t.edit));
}

bool closeTab(int i) {
    resetPendingSequence();
    if (i < 0 || i >= static_cast<int>(app.tabs.size())) return true;
    Tab& t = *app.tabs[static_cast<std::size_t>(i)];
    if (t.d->Dirty) {
        const int answer = mbox(app.hwnd, app::CloseTabQuestion(t.d->Title), app::kAppName,
                                MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) {
            switchTab(i);
            if (!saveCurrent(false)) return false;
        }
    }
    for (HWND w : {t.edit, t.visual, t.table, t.cell}) {
        if (w) DestroyWindow(w);
    }
    if (app.editingTab == &t) app.editingTab = nullptr;
    app.tabs.erase(app.tabs.begin() + i);
    SendMessageW(app.tabCtl, TCM_DELETEITEM, static_cast<WPARAM>(i), 0);
    if (!app.tabs.empty()) {
        switchTab(std::min(i, static_cast<int>(app.tabs.size()) - 1));
    } else {
        app.active = -1;
        newTab("", "");
    }
    return true;
}

bool closeAll() {
    resetPendingSequence();
    for (int i = static_cast<int>(app.tabs.size()) - 1; i >= 0; --i) {
        Tab& t = *app.tabs[static_cast<std::size_t>(i)];
        if (!t.d->Dirty) continue;
        const int answer = mbox(app.hwnd, app::CloseWindowQuestion(t.d->Title), app::kAppName,
                                MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) {
            switchTab(i);
            if (!saveCurrent(false)) return false;
        }
    }
    return true;
}

void handleDrop(HDROP drop) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT k = 0; k < count && k < 64; ++k) {
        const UINT len = DragQueryFileW(drop, k, nullptr, 0);
        std::wstring name(len + 2, L'\0');
        const UINT got = DragQueryFileW(drop, k, name.data(), len + 2);
        name.resize(got);
        openPath(utf8(name));
    }
    DragFinish(drop);
}

std::string chooseFile(bool save, std::string_view proposed) {
    static constexpr wchar_t kFilter[] =
        L"All supported files\0"
        L"*.txt;*.md;*.csv;*.tsv;*.json;*.jsonl;*.xml;*.go;*.py;*.js;*.ts;*.cpp;*.h;*.html;*.css;"
        L"*.yaml;*.sql\0"
        L"All files\0*.*\0";  // the literal's own terminator ends the list
    std::wstring buf(32768, L'\0');
    const std::wstring p = wide(proposed);
    std::copy_n(p.begin(), std::min<std::size_t>(p.size(), buf.size() - 1), buf.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app.hwnd;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buf.data();
    ofn.nMaxFile = static_cast<DWORD>(buf.size());
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (ok) {
        buf.resize(wcslen(buf.c_str()));
        return utf8(buf);
    }
    if (const DWORD code = CommDlgExtendedError(); code != 0) {
        showError(app::FileDialogFailure(code));
    }
    return {};
}

bool saveCurrent(bool saveAs) {
    if (app.saving) return false;
    app.saving = true;
    struct Clear {
        ~Clear() { app.saving = false; }
    } clear;
    Tab* t = activeTab();
    if (!t) return true;
    auto& d = *t->d;
    const bool visualChanges = d.Visual && t->visualDirty;
    const std::string oldPath = d.Path, oldTitle = d.Title;
    syncTab(*t);
    writeRecovery(*t);
    if (visualChanges) putText(t->edit, d.Text);

    std::string target = d.Path;
    if (saveAs || d.Path.empty()) {
        target =
            chooseFile(true, app::SaveAsProposal(d.Title, document::SaveAsExtension(d.Language)));
        if (target.empty()) return false;
    }
    if (Status saved = d.Save(target, platform::encodeSJIS); !saved) {
        showError(app::SaveFailure(saved.error().message()));
        return false;
    }
    removeRecovery(oldPath, oldTitle);
    setModify(t->edit, false);
    t->visualDirty = false;
    updateTabTitle(*t);
    updateFooter();
    return true;
}

}  // namespace tamsor::shell
