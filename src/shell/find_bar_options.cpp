// The find bar's options ("Aa" match case, "単語" whole word, ".*" regular expression), its match
// count and its go-to-line field. With every option off the bar's own functions (find_bar.cpp)
// do the finding exactly as before; with any on, these do it through find::Matcher.
#include <string>

#include "find/matcher.h"
#include "shell/app_state.h"
#include "shell/find_bar.h"
#include "shell/richedit_port.h"
#include "shell/settings_file.h"
#include "shell/winapi.h"
#include "shell/window.h"
#include "text/utf.h"

namespace tamsor::shell {
namespace {

// Finds, replaces and counts through a Matcher built afresh on each call from the search text and
// the three flags in the settings, so a change of either takes effect at once. Finding and
// replacing follow one course: take the active tab's view, build the matcher, stop with the error
// in the count label if the pattern is invalid, then act through a text port. The go-to-line field
// is independent of the options and only moves the caret.
constexpr int kRowHeight = 24;

std::u16string fieldText(HWND field) {
    const int n = GetWindowTextLengthW(field);
    // One unit more than the length, for the terminating null: "abc" needs 4. The resize then
    // keeps only the units really copied, 3 here and 0 for an empty field.
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    w.resize(static_cast<std::size_t>(GetWindowTextW(field, w.data(), n + 1)));
    return std::u16string(w.begin(), w.end());
}

HWND target() {
    const Tab* t = theApp.activeTab();
    if (!t) return nullptr;
    return t->documentView();
}

// Points into the live settings, so toggleOption can flip the flag in place; an unknown number
// gives null and changes nothing.
bool* optionFlag(int which) {
    switch (which) {
        case 0:
            return &theApp.settings.findMatchCase;
        case 1:
            return &theApp.settings.findWholeWord;
        case 2:
            return &theApp.settings.findRegex;
        default:
            return nullptr;
    }
}

}  // namespace

void FindBar::createOptions(HWND parent) {
    const auto child = [parent](const wchar_t* cls, std::string_view text, DWORD style, int width,
                                int id) { return barChild(parent, cls, text, style, width, id); };
    constexpr DWORD kToggle = WS_CHILD | WS_TABSTOP | BS_OWNERDRAW;
    caseButton = child(L"BUTTON", "Aa", kToggle, 30, kIdFindMatchCase);
    wordButton = child(L"BUTTON", "単語", kToggle, 42, kIdFindWholeWord);
    regexButton = child(L"BUTTON", ".*", kToggle, 30, kIdFindRegex);
    // SS_NOPREFIX shows an "&" in a pattern's error as it is, and SS_ENDELLIPSIS shortens a
    // message too long for the label.
    countLabel = child(L"STATIC", "", WS_CHILD | SS_NOPREFIX | SS_ENDELLIPSIS, 200, kIdFindCount);
    gotoLabel = child(L"STATIC", "行番号", WS_CHILD, 50, 0);
    gotoEdit =
        child(L"EDIT", "", WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 80, kIdGotoEdit);
}

find::Options FindBar::options() const {
    const settings::Settings& s = theApp.settings;
    return {.matchCase = s.findMatchCase, .wholeWord = s.findWholeWord, .regex = s.findRegex};
}

bool FindBar::toggleOn(HWND button) const {
    const find::Options o = options();
    // The null check keeps a null handle from matching a button that has not been created yet.
    return (button && button == caseButton && o.matchCase) ||
           (button && button == wordButton && o.wholeWord) ||
           (button && button == regexButton && o.regex);
}

void FindBar::toggleOption(int which) {
    bool* flag = optionFlag(which);
    if (!flag) return;
    *flag = !*flag;
    saveSettings();
    for (HWND b : {caseButton, wordButton, regexButton}) {
        InvalidateRect(b, nullptr, TRUE);
        // A click leaves the typing where it was: in the search field.
        if (visible && GetFocus() == b) SetFocus(findEdit);
    }
    updateCount();
}

void FindBar::updateCount() {
    // The label is null until createOptions has run.
    if (!countLabel) return;
    HWND t = target();
    const std::u16string search = fieldText(findEdit);
    // Stays empty without a tab or a search text, which clears an earlier count or error.
    std::string label;
    if (t && !search.empty()) {
        const find::Matcher m(search, options());
        if (!m.valid()) {
            label = m.error();
        } else {
            RichEditPort port(t);
            label = find::CountLabel(find::CountMatches(m, port.Text(), port.GetSelection()));
        }
    }
    setText(countLabel, label);
}

void FindBar::findNextWithOptions(bool backward) {
    HWND t = target();
    if (!t) return;
    // While the bar is hidden the remembered findText is used. It is UTF-8, whereas the matcher
    // takes UTF-16.
    const std::u16string search = visible ? fieldText(findEdit) : text::Utf8ToUtf16(findText);
    if (search.empty()) return show(false);
    const find::Matcher m(search, options());
    if (!m.valid()) {
        // The pattern's error stands in the bar; nothing is searched.
        if (!visible) show(false);
        // After show(), which puts findText into the field that updateCount reads.
        updateCount();
        return;
    }
    RichEditPort port(t);
    const find::Outcome r = find::FindNextWith(port, m, backward);
    // Handled here because the message quotes the search text, which finishedWithOptions does not
    // receive.
    if (r == find::Outcome::None) {
        mbox(theApp.hwnd, find::NotFoundMessage(text::Utf16ToUtf8(search)), find::kFindCaption,
             MB_ICONINFORMATION);
        return;
    }
    finishedWithOptions(t, r);
}

void FindBar::replaceSelectionWithOptions() {
    HWND t = target();
    const std::u16string search = fieldText(findEdit);
    if (!t || search.empty()) return;
    const find::Matcher m(search, options());
    if (!m.valid()) return updateCount();
    RichEditPort port(t);
    const find::Outcome r = find::ReplaceSelectionWith(port, m, fieldText(replaceEdit));
    if (r == find::Outcome::None) {
        mbox(theApp.hwnd, find::NotFoundMessage(text::Utf16ToUtf8(search)), find::kFindCaption,
             MB_ICONINFORMATION);
        return;
    }
    finishedWithOptions(t, r);
}

void FindBar::replaceAllWithOptions() {
    HWND t = target();
    const std::u16string search = fieldText(findEdit);
    if (!t || search.empty()) return;
    const find::Matcher m(search, options());
    if (!m.valid()) return updateCount();
    RichEditPort port(t);
    const find::ReplaceAllResult r = find::ReplaceAllWith(port, m, fieldText(replaceEdit));
    // Returns before updateCount, which would overwrite the message in the same label.
    if (r.tooComplex) {
        setText(countLabel, find::TooComplexMessage());
        return;
    }
    // Counted before the box opens, so the label already matches the changed text behind it.
    updateCount();
    if (r.count > 0) {
        mbox(theApp.hwnd, find::ReplacedMessage(r.count), find::kReplaceCaption,
             MB_ICONINFORMATION);
    }
}

void FindBar::finishedWithOptions(HWND t, find::Outcome outcome) {
    if (outcome == find::Outcome::TooComplex) {
        setText(countLabel, find::TooComplexMessage());
        return;
    }
    // Reached only with a match selected; focusAfterFound then keeps the focus in the bar if it
    // was there.
    focusAfterFound(t);
    updateCount();
}

void FindBar::showGoto() {
    if (!theApp.activeTab()) return;
    // Skipped for a bar already shown, because show(false) would close its replace row. It comes
    // before SetFocus below since it focuses the search field itself.
    if (!visible) show(false);
    gotoVisible = true;
    layout();
    SetFocus(gotoEdit);
    SendMessageW(gotoEdit, EM_SETSEL, 0, -1);
}

void FindBar::goToLine() {
    HWND t = target();
    if (!t) return;
    const std::optional<find::LineColumn> where = find::ParseGoToLine(getText(gotoEdit));
    if (!where) {
        // The focus stays in the field, so the entry can be corrected.
        MessageBeep(MB_ICONWARNING);
        return;
    }
    RichEditPort port(t);
    const find::Pos16 pos = find::GoToLinePosition(port.Text(), *where);
    // Equal ends place the caret without selecting anything.
    port.Select(pos, pos);
    SetFocus(t);
}

}  // namespace tamsor::shell
