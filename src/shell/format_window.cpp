// The format window.
#include "shell/format_window.h"

#include <richedit.h>

#include "app/format_editor.h"
#include "app/lines.h"
#include "app/titles.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/richedit.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "shell/window_object.h"

namespace tamsor::shell {
namespace {

// Lets the user edit a formatted copy of a tab's text in a separate window and writes it back on
// request. show() formats the text, remembers the tab, the language and the record, and then
// builds the window; apply() reads the source afresh and works the edited text into it. For JSONL
// the window holds one record at a time, and moveRecord() replaces it, offering to apply changes
// first. The tab is not owned, so forgetTab() has to be called before it goes away. WM_DESTROY
// resets the state for the next show().
constexpr wchar_t kFormatClass[] = L"TamsorFormatWindow";
constexpr int kIconResource = 1;
constexpr int kWindowX = 195, kWindowY = 150, kWindowWidth = 940, kWindowHeight = 710;

constexpr int kIdApply = 9201;
constexpr int kIdClose = 9202;
constexpr int kIdPrevious = 9203;
constexpr int kIdNext = 9204;

// Horizontal scrolling keeps long lines unwrapped, and ES_WANTRETURN lets Enter insert a line
// break.
constexpr DWORD kEditorStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                               ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;

// The editor's colours in the dark theme.
constexpr COLORREF kDarkText = RGB(225, 228, 232);
constexpr COLORREF kDarkBackground = RGB(27, 30, 34);

void place(HWND w, const app::Box& b) {
    move(w, b.x, b.y, b.width, b.height);
}

// Puts a text into the editor (LF breaks become the control's breaks).
void putEditorText(HWND editor, std::string_view text) {
    streamText(editor, app::ControlText(text));
}

}  // namespace

bool FormatWindow::registerClass() {
    if (registered_) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = guardedObjectProc<FormatWindow>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kFormatClass;
    if (RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        registered_ = true;
        return true;
    }
    logLastError("RegisterClassExW (format window)");
    return false;
}

void FormatWindow::formatCurrent() {
    Tab* t = theApp.activeTab();
    if (!t) return;
    // apply() refuses a tab while its Table is set, so the table view is toggled before the window
    // opens.
    if (t->d->Table) theApp.tableView.toggle();
    show(*t);
}

void FormatWindow::show(Tab& t) {
    // One window exists at a time: a second call brings it forward with its present contents, even
    // if `t` is another tab.
    if (hwnd_) {
        SetForegroundWindow(hwnd_);
        return;
    }
    auto& d = *t.d;
    if (!app::IsFormattedLanguage(d.Language)) return;
    d.Text = getDocumentText(t.edit);
    long long line = 0;
    // JSONL is formatted one record at a time, starting with the caret's line. The control counts
    // lines from 0; other languages pass 0.
    if (d.Language == "JSONL") {
        line = SendMessageW(t.edit, EM_EXLINEFROMCHAR, 0, currentRange(t.edit).first);
    }
    app::Formatted formatted = app::FormatForWindow(d.Language, d.Text, line);
    // Formatting is tried before any window is made, so a text with an error gives a message and
    // nothing to clean up.
    if (!formatted.Text) {
        mbox(theApp.hwnd, std::string(app::kCannotFormat) + formatted.Text.error().message(),
             app::kAppName, MB_ICONWARNING);
        return;
    }
    if (!registerClass()) return;
    tab_ = &t;
    language_ = d.Language;
    record_ = formatted.Record;
    hwnd_ = createChild({.cls = kFormatClass,
                         .text = app::FormatWindowTitle(language_),
                         .style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                         .x = kWindowX,
                         .y = kWindowY,
                         .width = kWindowWidth,
                         .height = kWindowHeight,
                         .object = this});
    if (!hwnd_) {
        tab_ = nullptr;
        return;
    }
    editor_ = createChild({.cls = MSFTEDIT_CLASS,
                           .style = kEditorStyle,
                           .exStyle = WS_EX_CLIENTEDGE,
                           .parent = hwnd_});
    installWordMoves(editor_);
    const auto button = [&](const char* text, int id) {
        return createChild(
            {.cls = L"BUTTON", .text = text, .style = kButtonStyle, .parent = hwnd_, .id = id});
    };
    applyButton_ = button("反映（Ctrl+Enter）", kIdApply);
    closeButton_ = button("閉じる", kIdClose);
    previousButton_ = button("前のレコード", kIdPrevious);
    nextButton_ = button("次のレコード", kIdNext);
    // hwnd_ exists by now, so destroying it is the way back: WM_DESTROY in handle() clears tab_,
    // the language and the handles.
    if (!editor_) {
        DestroyWindow(hwnd_);
        return;
    }
    // Raised before the text goes in, because a rich edit control's default limit would stop
    // typing in a long text.
    setTextLimit(editor_, 0x7FFFFFFE);
    theApp.wheel.install(editor_, WheelKind::Text);
    if (HFONT font = theApp.editorFont.get()) setFont(editor_, font);
    if (HFONT font = theApp.chrome.menuFont()) {
        for (HWND b : {applyButton_, closeButton_, previousButton_, nextButton_}) setFont(b, font);
    }
    if (theApp.settings.dark) setColor(editor_, kDarkText, kDarkBackground);
    putEditorText(editor_, formatted.Text.value());
    // Clears the mark left by loading, so that moveRecord() does not take the fresh text for the
    // user's edit.
    setModify(editor_, false);
    const app::ZoomRatio zoom = app::ZoomFraction(theApp.settings.zoom);
    SendMessageW(editor_, EM_SETZOOM, static_cast<WPARAM>(zoom.numerator), zoom.denominator);
    const bool records = language_ == "JSONL";
    // The qualifier is needed: inside the class, plain show() would name the member that takes a
    // Tab.
    shell::show(previousButton_, records);
    shell::show(nextButton_, records);
    // The WM_SIZE sent during creation came while hwnd_ was still null, so layout() did nothing
    // then and has to be called here.
    layout();
    SetFocus(editor_);
}

void FormatWindow::layout() {
    if (!hwnd_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    const app::FormatWindowLayout l = app::LayOutFormatWindow(rc.right, rc.bottom);
    place(editor_, l.editor);
    place(applyButton_, l.apply);
    place(closeButton_, l.close);
    place(previousButton_, l.previous);
    place(nextButton_, l.next);
}

void FormatWindow::updateTitle() {
    if (hwnd_) setText(hwnd_, app::JSONLRecordTitle(record_));
}

std::string FormatWindow::sourceText() const {
    // Reads the control rather than d.Text, so changes typed in the tab since the window opened
    // are included. Callers must have checked that tab_ is not null.
    return getDocumentText(tab_->edit);
}

bool FormatWindow::apply() {
    if (!hwnd_) return false;
    if (!tab_) {
        mbox(hwnd_, app::kTabClosed, app::kCannotApplyCaption, MB_ICONWARNING);
        return false;
    }
    // The edited text fits the language and the source view it came from; if either has changed
    // since, nothing is written.
    if (tab_->d->Language != language_ || tab_->d->Table || tab_->d->Visual) {
        mbox(hwnd_, app::kTabChanged, app::kCannotApplyCaption, MB_ICONWARNING);
        return false;
    }
    const std::string edited = getDocumentText(editor_);
    const std::string source = sourceText();
    // On failure both texts are left as they are, and the window stays open so that the error can
    // be corrected.
    Result<std::string> result = app::ApplyFormattedText(language_, source, record_, edited);
    if (!result) {
        mbox(hwnd_, std::string(app::kFormattedHasError) + result.error().message(),
             app::kCannotApplyCaption, MB_ICONWARNING);
        return false;
    }
    // An unchanged result adds no undo step and does not mark the tab as dirty.
    if (result.value() != source) {
        Tab& t = *tab_;
        // One replacement of the whole text: one undo step in the source view.
        const std::u16string units = app::ControlText(result.value());
        selectRange(t.edit, 0, -1);
        // TRUE makes the replacement undoable. `units` has to outlive the call, since the message
        // carries a bare pointer to it.
        SendMessageW(t.edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(units.c_str()));
        noteTextChange(t.edit);
        selectRange(t.edit, 0, 0);
        t.d->Text = std::move(result.value());
        t.d->Dirty = true;
        updateTabTitle(t);
        titleBar();
    }
    // A JSONL window stays open for further records, while for other languages a successful apply
    // ends the window.
    if (language_ == "JSONL") {
        updateTitle();
        return true;
    }
    // WM_DESTROY runs inside this call and resets tab_, language_ and record_, so no member may be
    // relied on afterwards.
    DestroyWindow(hwnd_);
    return true;
}

void FormatWindow::close() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void FormatWindow::moveRecord(int direction) {
    if (!hwnd_ || language_ != "JSONL") return;
    if (!tab_) {
        mbox(hwnd_, app::kTabClosed, app::kJSONLCaption, MB_ICONWARNING);
        return;
    }
    // Looked up before the question below, so that a step with no record to go to asks nothing.
    const std::optional<long long> next = app::NextRecord(sourceText(), record_, direction);
    if (!next) return;
    if (getModify(editor_)) {
        const int answer = mbox(hwnd_, app::kRecordChangedQuestion, app::kJSONLCaption,
                                MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        // Yes with a failed apply() stays on the record, so the edit is not lost; No goes on and
        // drops it.
        if (answer == IDYES && !apply()) return;
        // The tab may have closed while the question was shown.
        if (!tab_ || !hwnd_) return;
    }
    // The source is read again because apply() may just have changed it.
    app::Formatted formatted = app::FormatForWindow(language_, sourceText(), *next);
    if (!formatted.Text) {
        mbox(hwnd_, formatted.Text.error().message(), app::kJSONLCaption, MB_ICONWARNING);
        return;
    }
    // Set only after formatting has succeeded; on an error the editor and record_ still belong
    // together.
    record_ = formatted.Record;
    putEditorText(editor_, formatted.Text.value());
    setModify(editor_, false);
    updateTitle();
    // The record buttons took the focus; the record is there to be edited.
    SetFocus(editor_);
}

void FormatWindow::forgetTab(const Tab& t) {
    if (tab_ != &t) return;
    tab_ = nullptr;
    // The window stays open so that its text can still be read or copied, and the close button
    // keeps working. apply() and moveRecord() test tab_ themselves as well.
    for (HWND b : {applyButton_, previousButton_, nextButton_}) {
        if (b) EnableWindow(b, FALSE);
    }
}

LRESULT FormatWindow::handle(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_DESTROY:
            hwnd_ = editor_ = nullptr;
            applyButton_ = closeButton_ = previousButton_ = nextButton_ = nullptr;
            tab_ = nullptr;
            language_.clear();
            record_ = 0;
            return 0;
        case WM_SIZE:
            layout();
            return 0;
        case WM_SETFOCUS:
            // Activation gives the focus to the window itself: the typing goes to the editor.
            if (editor_) SetFocus(editor_);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case kIdApply:
                    (void)apply();
                    return 0;
                case kIdClose:
                    close();
                    return 0;
                case kIdPrevious:
                    moveRecord(-1);
                    return 0;
                case kIdNext:
                    moveRecord(+1);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CLOSE:
            DestroyWindow(w);
            return 0;
        case WM_MOUSEWHEEL: {
            // The position is in screen coordinates and can be negative on a monitor left of or
            // above the main one, hence the signed casts: a low word of 65336 means -200.
            // GetWindowRect() uses the same coordinates.
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            RECT r;
            if (editor_ && GetWindowRect(editor_, &r) && PtInRect(&r, p)) {
                // Passes the wheel on when the pointer is over the editor, even if a button has
                // the focus.
                return SendMessageW(editor_, msg, wp, lp);
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace tamsor::shell
