// The key binding editor window: its controls, painting in the chrome's colours, the message
// filter that records strokes and gives the window dialog-style navigation, and the apply
// flow's questions and messages.
#include "shell/keybinding_editor.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <variant>

#include "chrome/layout.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/failure_log.h"
#include "shell/guard.h"
#include "shell/keybind_windows.h"
#include "shell/winapi.h"
#include "shell/window_object.h"
#include "typography/typography.h"

namespace tamsor::shell {
namespace {

namespace model = keybind::editor;

constexpr wchar_t kClass[] = L"TamsorKeybindings";
constexpr int kIconResource = 1;
constexpr int kFontPoints = 10;
constexpr char kFontFace[] = "Segoe UI";
// The command list's one tab stop, in dialog units: where the keys column begins.
constexpr int kListTabStop = 165;
// BS_OWNERDRAW makes Windows ask the parent to paint each button through WM_DRAWITEM, which handle
// passes to drawButton. Without it the buttons would keep the system colours in the dark theme.
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;

// The theme setting is read at every call, so after a theme change a repaint is enough for these
// colours. Only the background brush is kept, and kbRefreshTheme rebuilds it.
COLORREF roleColor(chrome::Role role) {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark), role).colorref();
}

void place(HWND w, const model::Box& b) {
    move(w, b.x, b.y, b.width, b.height);
}

}  // namespace

// The DPI is asked of the main window, so it can be had before the editor has a window of its own;
// showKeybindings sizes the new window with it.
int KeyBindingEditor::dpi() const {
    return editorDPI(theApp.hwnd);
}

// The flag is set only on success, so a failed registration is tried again at the next opening. It
// stays set when the window closes, because the class remains registered.
bool KeyBindingEditor::registerClass() {
    if (registered_) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = guardedObjectProc<KeyBindingEditor>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconResource));
    wc.hIconSm = wc.hIcon;
    wc.lpszClassName = kClass;
    if (RegisterClassExW(&wc) == 0) {
        logLastError("RegisterClassExW (key bindings)");
        return false;
    }
    registered_ = true;
    return true;
}

// The steps build on each other: the font before the controls that use it, the controls before
// colours, rows and layout, and all of that before the window is shown.
void KeyBindingEditor::showKeybindings() {
    // A set handle means the window is open. onDestroy clears it, so the next call builds a new
    // window.
    if (hwnd_) {
        ShowWindow(hwnd_, SW_RESTORE);
        SetForegroundWindow(hwnd_);
        return;
    }
    const Status& load = theApp.keys.bindingLoadStatus();
    // Every row and every change is worked out from the map, so without one the window is not
    // opened at all, and the load error is added to the message when there is one.
    if (!theApp.keys.bindingMap()) {
        std::string text(model::kNoMap);
        if (!load.ok()) text += "\n" + load.error().message();
        mbox(theApp.hwnd, text, model::kCaption, MB_ICONERROR);
        return;
    }
    const int d = dpi();
    const model::Size size = model::InitialSize(d);
    RECT owner{};
    // The window is centred on the main window. With an owner from 100 to 1100 and a width of 600,
    // x is (100 + 1100 - 600) / 2 = 300, which leaves 200 pixels on either side.
    GetWindowRect(theApp.hwnd, &owner);
    HWND created = nullptr;
    if (registerClass()) {
        created = createChild({.cls = kClass,
                               .text = model::kWindowTitle,
                               .style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                               .exStyle = WS_EX_CONTROLPARENT,
                               .x = (owner.left + owner.right - size.width) / 2,
                               .y = (owner.top + owner.bottom - size.height) / 2,
                               .width = size.width,
                               .height = size.height,
                               .parent = theApp.hwnd,
                               .object = this});
    }
    hwnd_ = created;  // already set at WM_NCCREATE; forgotten again when creation failed
    if (!hwnd_) {
        mbox(theApp.hwnd, model::kCannotCreate, model::kCaption, MB_ICONERROR);
        return;
    }
    font_.reset(CreateFontW(typography::UIFontHeight(kFontPoints, d), 0, 0, 0, FW_NORMAL, FALSE,
                            FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            static_cast<DWORD>(theApp.settings.fontQuality), DEFAULT_PITCH,
                            wide(kFontFace).c_str()));
    if (!font_) logLastError("CreateFontW (key bindings)");
    createControls();

    // Stays empty when there is no active tab; the starting scope then rests on the keyboard mode
    // alone.
    std::string_view vimMode;
    if (const Tab* t = theApp.activeTab()) vimMode = VimMode::modeName(*t);
    scope_ = model::InitialScope(settings::KeyModeName(theApp.settings.keyMode), vimMode);

    kbRefreshTheme();
    kbPopulate(std::nullopt);
    kbLayout();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(list_);

    // Asked last, so that the message box is owned by the visible editor and the user sees the
    // bindings in force behind it.
    if (!load.ok()) {
        mbox(hwnd_, std::string(model::kBrokenFileShown) + "\n" + load.error().message(),
             model::kCaption, MB_ICONWARNING);
    }
}

// IsDialogMessageW moves the focus with Tab in the order in which the controls are created here,
// so moving a line changes the keyboard navigation. Positions and sizes come later from kbLayout.
void KeyBindingEditor::createControls() {
    auto child = [this](const wchar_t* cls, std::string_view text, DWORD style, int id) {
        HWND w = createChild({.cls = cls,
                              .text = text,
                              .style = WS_CHILD | WS_VISIBLE | style,
                              .parent = hwnd_,
                              .id = id});
        setFont(w, font_.get());
        return w;
    };
    // The identifier carries the index: the button with index 2 gets 9442, and command subtracts
    // kScopeButton to get 2 back. scopeButtons_ has four places, so kScopes must not have more
    // entries.
    for (std::size_t i = 0; i < model::kScopes.size(); ++i) {
        scopeButtons_[i] = child(L"BUTTON", model::kScopes[i].button, kButtonStyle,
                                 kScopeButton + static_cast<int>(i));
    }
    // LBS_NOTIFY is what sends LBN_SELCHANGE to command. LBS_SORT must stay out, since kbRow takes
    // the position of a line as its index in rows_.
    list_ =
        child(L"LISTBOX", model::kListText,
              WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, kList);
    // SS_NOPREFIX shows an ampersand as it is instead of underlining the next character.
    detail_ = child(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0);
    key_ = child(L"EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kKeyField);
    record_ = child(L"BUTTON", model::kRecordIdle, kButtonStyle, kRecord);
    apply_ = child(L"BUTTON", model::kApplyText, kButtonStyle, kApply);
    unbind_ = child(L"BUTTON", model::kUnbindText, kButtonStyle, kUnbind);
    default_ = child(L"BUTTON", model::kDefaultText, kButtonStyle, kDefault);
    status_ = child(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0);
    const INT tabStop = kListTabStop;
    // With a count of 1 the list box repeats the stop at multiples of this distance.
    SendMessageW(list_, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
}

void KeyBindingEditor::kbRefreshTheme() {
    if (!hwnd_) return;
    // The new brush is made before the old one is let go, so when creation fails the window goes
    // on painting with the old one.
    UniqueBrush brush(CreateSolidBrush(roleColor(chrome::Role::WindowBackground)));
    if (!brush) {
        logLastError("CreateSolidBrush (key bindings)");
    } else {
        brush_ = std::move(brush);
    }
    const bool dark = theApp.settings.dark;
    dwmSetAttribute(hwnd_, kDwmDarkMode, dark ? 1 : 0);
    setWindowTheme(list_, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Rebuilds rows_ and the list lines together and in the same order, which is the link kbRow relies
// on. Called when the window opens, when the scope changes and after a saved change.
void KeyBindingEditor::kbPopulate(std::optional<int> index) {
    const keybind::Map* map = theApp.keys.bindingMap();
    // Drawing is off while the lines are replaced, which avoids flicker. Turning it on again does
    // not repaint by itself, hence the InvalidateRect below.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    rows_.clear();
    if (map) {
        rows_ = model::RowsOf(*map, model::kScopes[scope_].scope);
        for (const keybind::Command* row : rows_) {
            const std::wstring entry = wide(model::ListEntry(*map, *row));
            SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        }
    }
    // In an empty list this selects nothing; kbRow then returns null and kbSelect leaves the texts
    // alone.
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(index.value_or(0)), 0);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
    // The button of the current scope is drawn as pressed, so a change of scope_ shows only after
    // these repaints.
    for (HWND b : scopeButtons_) InvalidateRect(b, nullptr, TRUE);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the texts for the new selection must be set by a
    // direct call.
    kbSelect();
}

// LB_GETCURSEL gives -1 when nothing is selected, so the sign is tested before the index is cast
// to an unsigned type.
const keybind::Command* KeyBindingEditor::kbRow() const {
    if (!list_) return nullptr;
    const LRESULT i = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    if (i < 0 || static_cast<std::size_t>(i) >= rows_.size()) return nullptr;
    return rows_[static_cast<std::size_t>(i)];
}

void KeyBindingEditor::kbSelect() {
    const keybind::Command* row = kbRow();
    const keybind::Map* map = theApp.keys.bindingMap();
    if (!row || !map) return;
    // The recording ends before the key field is overwritten, so strokes begun for one command do
    // not run on into the next.
    kbEndRecord();
    setText(detail_, model::DetailLine(*row));
    setText(key_, map->Active(*row));
    setText(status_, model::kStatusSelected);
}

// The focus goes to the key field because keybindingWindowMessage records only keys aimed at that
// field or at the record button, and the click may have left it elsewhere.
void KeyBindingEditor::kbStartRecord() {
    recorder_.start();
    setText(key_, "");
    setText(record_, model::kRecordActive);
    setText(status_, model::kStatusRecording);
    SetFocus(key_);
}

// Can be called whether or not a recording runs. The label is written only when it may be out of
// step, which spares a needless repaint.
void KeyBindingEditor::kbEndRecord() {
    const bool was = recorder_.recording();
    recorder_.stop();
    if (was || getText(record_) != model::kRecordIdle) setText(record_, model::kRecordIdle);
}

void KeyBindingEditor::recordKey(const MSG& msg) {
    const std::string stroke =
        bindingStrokeName(static_cast<unsigned>(msg.wParam), keyDown(VK_CONTROL), keyDown(VK_SHIFT),
                          keyDown(VK_MENU));
    // Bit 30 of lParam is set when the key was already down, so it marks the auto-repeat of a held
    // key.
    const bool repeat = (msg.lParam & (1L << 30)) != 0;
    if (!recorder_.key(stroke, repeat)) return;
    const std::wstring shown = wide(recorder_.text());
    SetWindowTextW(key_, shown.c_str());
    // An empty selection at the end puts the caret behind the last stroke: for "Ctrl+X" both ends
    // are 6. It also scrolls a long sequence into view.
    const auto end = static_cast<LPARAM>(shown.size());
    SendMessageW(key_, EM_SETSEL, static_cast<WPARAM>(end), end);
    if (recorder_.recording()) return;
    // The fourth stroke ended the recording: the key field keeps the sequence (further keys
    // are held back from it) and the status says so.
    setText(record_, model::kRecordIdle);
    setText(status_, model::kStatusRecordedFour);
}

// The one path for every change: a typed or recorded sequence, the default, and the empty text
// that unbinds. model::Apply decides, and this method supplies the question, the path and the
// writer, then shows the outcome.
void KeyBindingEditor::kbUpdate(std::string_view text) {
    const keybind::Command* row = kbRow();
    const keybind::Map* map = theApp.keys.bindingMap();
    if (!row || !map) return;
    kbEndRecord();
    const bool loadFailed = !theApp.keys.bindingLoadStatus().ok();
    const HWND owner = hwnd_;
    model::ApplyResult result = model::Apply(
        *map, *row, text, loadFailed,
        [owner] {
            return mbox(owner, model::kReplaceBrokenFile, model::kCaption,
                        MB_OKCANCEL | MB_ICONWARNING) == IDOK;
        },
        bindingPath(), writeBindingFile);
    // A refusal or a failed save leaves map and list as they were, and the key field keeps its
    // text so that it can be corrected and applied again.
    if (auto* refused = std::get_if<model::Refused>(&result)) {
        mbox(hwnd_, refused->message, model::kCaption, MB_ICONWARNING);
    } else if (auto* failed = std::get_if<model::SaveFailed>(&result)) {
        mbox(hwnd_, failed->message, model::kCaption, MB_ICONERROR);
    } else if (auto* saved = std::get_if<model::Saved>(&result)) {
        // The selection is read first because kbPopulate empties the list. The new map must be in
        // place before kbPopulate reads it, and the status comes last because kbSelect, called
        // from there, writes its own status text.
        const LRESULT index = SendMessageW(list_, LB_GETCURSEL, 0, 0);
        theApp.keys.setBindingMap(std::move(saved->map));
        kbPopulate(index < 0 ? std::nullopt : std::optional<int>(static_cast<int>(index)));
        setText(status_, saved->status);
    }
}

// Runs at every WM_SIZE and once before the window is first shown, as the controls are created
// without a position or size.
void KeyBindingEditor::kbLayout() {
    if (!hwnd_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    const model::Layout l = model::LayoutFor(rc.right - rc.left, rc.bottom - rc.top, dpi());
    for (std::size_t i = 0; i < scopeButtons_.size(); ++i) place(scopeButtons_[i], l.scopes[i]);
    place(list_, l.list);
    place(detail_, l.detail);
    place(key_, l.key);
    place(record_, l.record);
    place(unbind_, l.unbind);
    place(default_, l.defaults);
    place(apply_, l.apply);
    place(status_, l.status);
}

bool KeyBindingEditor::keybindingWindowMessage(MSG& msg) {
    // A mouse press while a key sequence holds text is handed on: the message loop's
    // KeyRouter::mouseButton types the held text before the press is dispatched.
    if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
    // This range takes in key-down, key-up and character messages as well as their Alt variants,
    // so the branches below see a key press in all its parts.
    const bool keyboard = msg.message >= WM_KEYFIRST && msg.message <= WM_UNICHAR;
    // The click itself is not consumed: it is neither a keyboard nor a wheel message, so it goes
    // on to the normal dispatch and places the caret.
    if (msg.message == WM_LBUTTONDOWN && msg.hwnd == key_) recorder_.release();
    if (!keyboard && msg.message != WM_MOUSEWHEEL) return false;
    // Tested before IsDialogMessageW, so that Tab, Enter and Esc are recorded instead of moving
    // the focus, applying or closing the window. Key-up and character messages are consumed
    // without being recorded.
    if (recorder_.recording() && keyboard && (msg.hwnd == key_ || msg.hwnd == record_)) {
        // Recorded keys never reach the key field as text, and Alt never opens a menu.
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) recordKey(msg);
        return true;
    }
    if (recorder_.full() && msg.hwnd == key_ &&
        (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) {
        // After four recorded strokes a fifth key is not typed over them.
        const std::string stroke =
            bindingStrokeName(static_cast<unsigned>(msg.wParam), keyDown(VK_CONTROL),
                              keyDown(VK_SHIFT), keyDown(VK_MENU));
        // A key that the recorder does not swallow goes on to the dialog handling below like any
        // other.
        if (recorder_.swallows(stroke)) return true;
    }
    // IsDialogMessageW translates and dispatches the messages it handles, so doing it again would
    // deliver them twice. True is returned either way, which keeps the editor's keys away from
    // KeyRouter::handleKey.
    if (IsDialogMessageW(hwnd_, &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void KeyBindingEditor::command(int id, int code) {
    if (id >= kScopeButton && id < kScopeButton + static_cast<int>(model::kScopes.size())) {
        // Other notifications, such as the double click that an owner-drawn button reports under
        // its own code, do not reload the list.
        if (code != BN_CLICKED) return;
        scope_ = id - kScopeButton;
        kbPopulate(0);
        return;
    }
    switch (id) {
        case kList:
            if (code == LBN_SELCHANGE) kbSelect();
            break;
        case kRecord:
            if (recorder_.recording()) {
                kbEndRecord();
            } else {
                kbStartRecord();
            }
            break;
        case kApply:
        // IsDialogMessageW turns Enter into IDOK, so Enter applies the sequence just as the button
        // does.
        case IDOK:
            kbUpdate(getText(key_));
            break;
        case kUnbind:
            kbUpdate("");
            break;
        case kDefault:
            // The default goes through the same checks and the same save as a typed sequence.
            if (const keybind::Command* row = kbRow()) kbUpdate(row->Default);
            break;
        case kKeyField:
            if (code == EN_KILLFOCUS) recorder_.release();
            break;
        // Esc arrives here as IDCANCEL, except while a recording takes the key. Text not yet
        // applied is dropped with the window.
        case IDCANCEL:
            DestroyWindow(hwnd_);
            break;
        default:
            break;
    }
}

void KeyBindingEditor::drawButton(const DRAWITEMSTRUCT& item) {
    const int id = static_cast<int>(item.CtlID);
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool isApply = id == kApply;
    chrome::Role fill = chrome::Role::ControlFill;
    // Pressed is tested first, so the Apply button loses its accent while it is held down. The
    // current scope's button keeps the pressed look for as long as its scope is shown.
    if (pressed || id == kScopeButton + scope_) {
        fill = chrome::Role::Pressed;
    } else if (isApply) {
        fill = chrome::Role::Accent;
    }
    drawThemedButton(item, fill, font_.get());
}

// The object outlives its window, so each handle is cleared and the brush and font are released. A
// null hwnd_ then turns kbLayout, kbRefreshTheme and the message filter into no-ops until the next
// opening.
void KeyBindingEditor::onDestroy() {
    recorder_.stop();
    rows_.clear();
    hwnd_ = list_ = detail_ = key_ = record_ = apply_ = unbind_ = default_ = status_ = nullptr;
    scopeButtons_ = {};
    brush_.reset();
    font_.reset();
}

LRESULT KeyBindingEditor::handle(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCREATE:
            // Set this early so that messages arriving while the window is still being created
            // already find the handle.
            hwnd_ = w;
            return DefWindowProcW(w, msg, wp, lp);
        case WM_COMMAND:
            command(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_SIZE:
            kbLayout();
            return 0;
        case WM_GETMINMAXINFO: {
            const model::Size min = model::MinimumSize(dpi());
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            // Windows applies this limit to the whole window with its frame, not to the client
            // area.
            info->ptMinTrackSize = {min.width, min.height};
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(w, &r);
            if (brush_) FillRect(reinterpret_cast<HDC>(wp), &r, brush_.get());
            // Nonzero tells Windows that the background is done, so it does not erase it again.
            // WS_CLIPCHILDREN keeps the fill off the controls.
            return 1;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (item->CtlType != ODT_BUTTON) return DefWindowProcW(w, msg, wp, lp);
            drawButton(*item);
            return TRUE;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            const bool isStatus = reinterpret_cast<HWND>(lp) == status_;
            SetTextColor(
                dc, roleColor(isStatus ? chrome::Role::SecondaryText : chrome::Role::PrimaryText));
            SetBkColor(dc, roleColor(chrome::Role::WindowBackground));
            // The control fills its background with this brush, while SetBkColor colours the cells
            // behind its text, so both use the same role. Windows does not delete the brush;
            // brush_ keeps it.
            return reinterpret_cast<LRESULT>(brush_.get());
        }
        case WM_CLOSE:
            DestroyWindow(w);
            return 0;
        case WM_DESTROY:
            onDestroy();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void KeyBindingEditor::themeChanged() {
    kbRefreshTheme();
}

void KeyBindingEditor::fontsChanged() {
    kbRefreshTheme();
}

}  // namespace tamsor::shell
