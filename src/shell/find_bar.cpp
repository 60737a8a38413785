// The find bar: its children now, its search and replace when the find logic arrives.
#include "shell/find_bar.h"

#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

constexpr DWORD kFieldStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW;
constexpr int kRowHeight = 24;

}  // namespace

void FindBar::create(HWND parent) {
    const auto child = [parent](const wchar_t* cls, std::string_view text, DWORD style, int width,
                                int id) {
        return createChild({.cls = cls,
                            .text = text,
                            .style = style,
                            .width = width,
                            .height = kRowHeight,
                            .parent = parent,
                            .id = id});
    };
    findEdit = child(L"EDIT", "", kFieldStyle, 240, kIdFindEdit);
    replaceEdit = child(L"EDIT", "", kFieldStyle, 240, kIdReplaceEdit);
    findLabel = child(L"STATIC", "検索", WS_CHILD, 40, 0);
    replaceLabel = child(L"STATIC", "置換", WS_CHILD, 40, 0);
    findNextButton = child(L"BUTTON", "次へ", kButtonStyle, 76, kIdFindNextButton);
    replaceButton = child(L"BUTTON", "置換", kButtonStyle, 76, kIdReplaceButton);
    replaceAllButton = child(L"BUTTON", "全置換", kButtonStyle, 86, kIdReplaceAllButton);
    closeButton = child(L"BUTTON", "×", kButtonStyle, 28, kIdFindCloseButton);
}

void FindBar::setFont(HFONT font) {
    for (HWND w : {findEdit, replaceEdit, findLabel, replaceLabel, findNextButton, replaceButton,
                   replaceAllButton, closeButton}) {
        shell::setFont(w, font);
    }
}

void FindBar::onFindTextChanged() {
    findText = getText(findEdit);
}

void FindBar::show(bool) {}
void FindBar::hide() {}
void FindBar::findNext(bool) {}
void FindBar::replaceSelection() {}
void FindBar::replaceAll() {}

}  // namespace tamsor::shell
