// The find bar: its children, showing and hiding, and its search and replace (the logic is
// find::, acting on the active tab's visible text control through its text port).
#include "shell/find_bar.h"

#include "find/find.h"
#include "shell/app_state.h"
#include "shell/richedit_port.h"
#include "shell/winapi.h"
#include "shell/window.h"

namespace tamsor::shell {
namespace {

constexpr DWORD kFieldStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW;
constexpr int kRowHeight = 24;

// A field's text as UTF-16 units.
std::u16string fieldUnits(HWND field) {
    const int n = GetWindowTextLengthW(field);
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    w.resize(static_cast<std::size_t>(GetWindowTextW(field, w.data(), n + 1)));
    return std::u16string(w.begin(), w.end());
}

std::u16string units(std::string_view utf8Text) {
    const std::wstring w = wide(utf8Text);
    return std::u16string(w.begin(), w.end());
}

// The visible text control of the active tab: the visual view in visual mode, else the source
// view; none without a tab.
HWND searchTarget() {
    const Tab* t = theApp.activeTab();
    if (!t) return nullptr;
    return t->documentView();
}

}  // namespace

HWND FindBar::barChild(HWND parent, const wchar_t* cls, std::string_view text, DWORD style,
                       int width, int id) {
    return createChild({.cls = cls,
                        .text = text,
                        .style = style,
                        .width = width,
                        .height = kRowHeight,
                        .parent = parent,
                        .id = id});
}

void FindBar::create(HWND parent) {
    const auto child = [parent](const wchar_t* cls, std::string_view text, DWORD style, int width,
                                int id) { return barChild(parent, cls, text, style, width, id); };
    findEdit = child(L"EDIT", "", kFieldStyle, 240, kIdFindEdit);
    replaceEdit = child(L"EDIT", "", kFieldStyle, 240, kIdReplaceEdit);
    findLabel = child(L"STATIC", "検索", WS_CHILD, 40, 0);
    replaceLabel = child(L"STATIC", "置換", WS_CHILD, 40, 0);
    findNextButton = child(L"BUTTON", "次へ", kButtonStyle, 76, kIdFindNextButton);
    replaceButton = child(L"BUTTON", "置換", kButtonStyle, 76, kIdReplaceButton);
    replaceAllButton = child(L"BUTTON", "全置換", kButtonStyle, 86, kIdReplaceAllButton);
    closeButton = child(L"BUTTON", "×", kButtonStyle, 28, kIdFindCloseButton);
    createOptions(parent);
}

void FindBar::setFont(HFONT font) {
    for (HWND w : {findEdit, replaceEdit, findLabel, replaceLabel, findNextButton, replaceButton,
                   replaceAllButton, closeButton, caseButton, wordButton, regexButton, countLabel,
                   gotoLabel, gotoEdit}) {
        shell::setFont(w, font);
    }
}

void FindBar::onFindTextChanged() {
    findText = getText(findEdit);
    updateCount();
}

void FindBar::show(bool replace) {
    theApp.keys.endIncrementalSearch();
    setText(findLabel, "検索");
    visible = true;
    replaceVisible = replace;
    layout();
    if (!findText.empty()) setText(findEdit, findText);
    SetFocus(findEdit);
    SendMessageW(findEdit, EM_SETSEL, 0, -1);
}

void FindBar::hide() {
    theApp.keys.endIncrementalSearch();
    setText(findLabel, "検索");
    visible = false;
    replaceVisible = false;
    gotoVisible = false;
    layout();
    if (HWND target = searchTarget()) SetFocus(target);
}

void FindBar::findNext(bool backward) {
    if (options().any()) return findNextWithOptions(backward);
    HWND target = searchTarget();
    if (!target) return;
    const std::u16string search = visible ? fieldUnits(findEdit) : units(findText);
    RichEditPort port(target);
    finished(target, search, find::FindNext(port, search, backward));
}

void FindBar::replaceSelection() {
    if (options().any()) return replaceSelectionWithOptions();
    HWND target = searchTarget();
    const std::u16string search = fieldUnits(findEdit);
    if (!target || search.empty()) return;
    RichEditPort port(target);
    finished(target, search, find::ReplaceSelection(port, search, fieldUnits(replaceEdit)));
}

void FindBar::replaceAll() {
    if (options().any()) return replaceAllWithOptions();
    HWND target = searchTarget();
    const std::u16string search = fieldUnits(findEdit);
    if (!target || search.empty()) return;
    RichEditPort port(target);
    const int count = find::ReplaceAll(port, search, fieldUnits(replaceEdit));
    if (count > 0) {
        mbox(theApp.hwnd, find::ReplacedMessage(count), find::kReplaceCaption, MB_ICONINFORMATION);
    }
}

bool FindBar::holdsFocus() const {
    if (!visible) return false;
    HWND focus = GetFocus();
    if (!focus) return false;
    for (HWND w :
         {findEdit, replaceEdit, findNextButton, replaceButton, replaceAllButton, closeButton}) {
        if (focus == w) return true;
    }
    return false;
}

// From the bar the focus stays in the bar, so that the next Enter finds or replaces again
// instead of typing over the match; the text keeps its selection shown while unfocused. Found
// from anywhere else (F3 in the text, the menu), the text takes it. A click on 次へ or 置換
// leaves the focus in the field it works with.
void FindBar::focusAfterFound(HWND target) {
    if (!holdsFocus()) {
        SetFocus(target);
    } else if (GetFocus() == findNextButton) {
        SetFocus(findEdit);
    } else if (GetFocus() == replaceButton) {
        SetFocus(replaceEdit);
    }
}

void FindBar::finished(HWND target, std::u16string_view search, find::FindResult result) {
    switch (result) {
        case find::FindResult::Found:
            focusAfterFound(target);
            updateCount();
            break;
        case find::FindResult::NotFound: {
            const std::wstring w(search.begin(), search.end());
            mbox(theApp.hwnd, find::NotFoundMessage(utf8(w)), find::kFindCaption,
                 MB_ICONINFORMATION);
            break;
        }
        case find::FindResult::EmptyNeedle:
            show(false);
            break;
    }
}

}  // namespace tamsor::shell
