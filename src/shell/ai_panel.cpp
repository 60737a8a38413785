// The AI panel window: its controls, layout, painting and owner-drawn buttons, and the start,
// stop and hand-over of a run.
#include "shell/ai_panel.h"

#include <richedit.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "ai/cli.h"
#include "ai/layout.h"
#include "app/lines.h"
#include "chrome/layout.h"
#include "platform/platform.h"
#include "platform/process.h"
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

constexpr wchar_t kAIClass[] = L"TamsorAIWindow";
constexpr char kTitle[] = "Local AI — Tamsor Editor";
constexpr char kCaption[] = "Local AI";
/// A finished run tells the panel (posted by the worker).
constexpr UINT kRunEnded = WM_APP + 4;

// The identifiers tie three places together: createControls gives them to the controls, drawButton
// picks colours by them, and the WM_COMMAND branch of handle picks the action.
constexpr int kCommandId = 9101;
constexpr int kRunId = 9102;
constexpr int kStopId = 9103;
constexpr int kPromptId = 9104;
constexpr int kResultId = 9105;
constexpr int kInsertId = 9106;
constexpr int kNewTabId = 9107;

constexpr char kDefaultPrompt[] = "次のコードを改善して。変更理由も説明してください。";
constexpr char kResultPlaceholder[] = "実行結果がここに表示されます。";
constexpr char kRunningText[] = "実行中…";
constexpr char kNotFound[] =
    "AI CLIが見つかりません。コマンド欄にCLI名またはパスを指定してください。";
constexpr char kUnsafeBatch[] = "バッチファイルには次の引数を安全に渡せません: ";
constexpr char kTableInsert[] = "表表示では直接挿入できません。テキスト表示に切り替えてください。";
constexpr char kOpenFailed[] = "AIウィンドウを開けませんでした。";
/// What the boxes accept: the result can be 2097152 code points and the note.
constexpr long kBoxLimit = 8 * 1024 * 1024;

using chrome::Role;

// Looked up on each call and never kept, so a repaint after a theme change is enough to show the
// new colours.
COLORREF roleColor(Role role) {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark), role).colorref();
}

/// The command box's first text: the first of the known tools found on the search path.
std::string aiDefault() {
    static constexpr std::array<std::pair<const char*, const char*>, 3> kTools{{
        {"codex", "codex exec -"},
        {"claude", "claude -p"},
        {"gemini", "gemini"},
    }};
    // The order of the table is the preference: with both "claude" and "gemini" installed, "claude
    // -p" is offered.
    for (const auto& [name, command] : kTools) {
        if (platform::FindProgram(name).ok()) return command;
    }
    // With none of them found the box still gets an example to edit; execute reports the missing
    // program if it is run as it is.
    return "codex exec -";
}

int dpiOfMain() {
    return editorDPI(theApp.hwnd);
}

/// A user-interface font of the given points and weight at the main window's DPI.
UniqueFont makeUIFont(const wchar_t* face, int points, int weight) {
    // A negative height asks for the character height; a positive one would mean the cell height,
    // which includes internal leading.
    HFONT f = CreateFontW(-chrome::fontPixels(points, dpiOfMain()), 0, 0, 0, weight, FALSE, FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          static_cast<DWORD>(theApp.settings.fontQuality), DEFAULT_PITCH, face);
    // A failure gives an empty UniqueFont, for which paint uses the menu font instead.
    if (!f) logLastError("CreateFontW (AI panel)");
    return UniqueFont(f);
}

HFONT menuFont() {
    HFONT f = theApp.chrome.menuFont();
    return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

/// The screen point of a wheel message lies on the window (left and top inclusive).
bool wheelOver(HWND w, LPARAM lp) {
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return false;
    // The cast to short keeps the sign: on a monitor left of the primary one x is negative, and a
    // low word of 65436 means -100.
    const int x = static_cast<short>(LOWORD(lp));
    const int y = static_cast<short>(HIWORD(lp));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

/// Paints into one device context with the panel's colours and fonts.
class Painter {
public:
    explicit Painter(HDC dc) : dc_(dc) { SetBkMode(dc, TRANSPARENT); }
    void fill(int l, int t, int r, int b, COLORREF c) const {
        // Right and bottom are exclusive, so fill(0, 0, w, 68) covers rows 0 to 67, and rule
        // paints exactly the one row y.
        const RECT rc{l, t, r, b};
        HBRUSH brush = CreateSolidBrush(c);
        if (!brush) return;
        FillRect(dc_, &rc, brush);
        DeleteObject(brush);
    }
    void rule(int y, int l, int r, COLORREF c) const { fill(l, y, r, y + 1, c); }
    void text(std::string_view s, int l, int t, int r, int b, HFONT font, COLORREF c,
              UINT extra = 0) const {
        RECT rc{l, t, r, b};
        HGDIOBJ old = SelectObject(dc_, font);
        SetTextColor(dc_, c);
        const std::wstring w = wide(s);
        // DT_NOPREFIX shows an "&" as it is instead of underlining the next letter, and DT_VCENTER
        // has an effect only together with DT_SINGLELINE.
        DrawTextW(dc_, w.c_str(), static_cast<int>(w.size()), &rc,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | extra);
        // The old font goes back in because the device context may belong to someone else, as it
        // does in drawButton.
        SelectObject(dc_, old);
    }

private:
    HDC dc_;
};

}  // namespace

AIPanel::Part AIPanel::partOf(HWND w) const {
    // The null test on `w` matters: a control that could not be created has a null handle, and a
    // null `w` would be taken for it.
    if (!window_ || !w) return Part::None;
    if (w == commandEdit_ || w == promptEdit_) return Part::InputField;
    if (w == resultEdit_ || w == runButton_ || w == stopButton_ || w == insertButton_ ||
        w == newTabButton_) {
        return Part::OtherControl;
    }
    return Part::None;
}

void AIPanel::show() {
    // There is one window at a time; a second call only restores it and brings it to the front,
    // keeping its texts and any run.
    if (window_) {
        ShowWindow(window_, SW_RESTORE);
        SetForegroundWindow(window_);
        return;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = guardedObjectProc<AIPanel>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kAIClass;
    RegisterClassExW(&wc);  // already registered on a later opening

    HWND w = createChild({.cls = kAIClass,
                          .text = kTitle,
                          .style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                          .x = 180,
                          .y = 140,
                          .width = 960,
                          .height = 740,
                          .parent = theApp.hwnd,
                          .object = this});
    if (!w) {
        mbox(theApp.hwnd, kOpenFailed, "Tamsor Editor", MB_ICONERROR);
        return;
    }
    // Messages sent during creation arrive before this assignment. That is why layout and the
    // WM_PAINT branch test window_, and why layout is called again below.
    window_ = w;
    // The handle is passed on as a plain number; the callback in execute turns it back into an
    // HWND to post kRunEnded.
    runs_->Opened(reinterpret_cast<ai::WindowId>(w));
    // The controls come first, because the three calls after it give them their colours, their
    // enabled state and their places.
    createControls();
    refreshTheme();
    updateControls();
    layout();
    dwmSetAttribute(window_, kDwmDarkMode, theApp.settings.dark ? 1 : 0);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
}

void AIPanel::createControls() {
    const auto child = [&](const wchar_t* cls, int id, std::string_view text, DWORD style) {
        return createChild({.cls = cls,
                            .text = text,
                            .style = WS_CHILD | WS_VISIBLE | style,
                            .parent = window_,
                            .id = id});
    };
    commandEdit_ = child(L"EDIT", kCommandId, aiDefault(), WS_TABSTOP | ES_AUTOHSCROLL);
    // The prompt and the result are Rich Edit controls while the command box is a plain EDIT,
    // which is why they get their colours in different ways: these two from refreshTheme, the
    // command box from the WM_CTLCOLOREDIT branch of handle.
    promptEdit_ = child(MSFTEDIT_CLASS, kPromptId, kDefaultPrompt,
                        WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    resultEdit_ = child(MSFTEDIT_CLASS, kResultId, kResultPlaceholder,
                        WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL);
    installWordMoves(promptEdit_);
    installWordMoves(resultEdit_);
    // Read-only stops the user's typing; execute and runEnded still replace the text through
    // setText.
    if (resultEdit_) SendMessageW(resultEdit_, EM_SETREADONLY, TRUE, 0);
    runButton_ = child(L"BUTTON", kRunId, "実行  ↵", WS_TABSTOP | BS_OWNERDRAW);
    stopButton_ = child(L"BUTTON", kStopId, "停止", WS_TABSTOP | BS_OWNERDRAW);
    insertButton_ = child(L"BUTTON", kInsertId, "カーソル位置へ挿入", WS_TABSTOP | BS_OWNERDRAW);
    newTabButton_ = child(L"BUTTON", kNewTabId, "新規タブに開く", WS_TABSTOP | BS_OWNERDRAW);
    for (HWND b : {runButton_, stopButton_, insertButton_, newTabButton_}) setFont(b, menuFont());
    // Without this a Rich Edit control stops taking typed or pasted text at its default limit of
    // 32767 characters.
    for (HWND box : {promptEdit_, resultEdit_}) {
        if (box) setTextLimit(box, kBoxLimit);
    }
    setEditorFont(theApp.editorFont.get());
    // Made anew at each opening, since destroyed frees both. Only paint uses them; no control
    // holds them.
    titleFont_ = makeUIFont(L"Segoe UI", 14, 600);
    labelFont_ = makeUIFont(L"Segoe UI", 10, 600);
}

void AIPanel::setEditorFont(HFONT font) {
    // The font is only lent to the boxes, so its owner must keep it alive until another has been
    // set; fontsChanged hands over the new one.
    if (!window_ || !font) return;
    for (HWND box : {commandEdit_, promptEdit_, resultEdit_}) setFont(box, font);
}

void AIPanel::refreshTheme() {
    if (!window_) return;
    UniqueBrush brush(CreateSolidBrush(roleColor(Role::WindowBackground)));
    if (!brush) logLastError("CreateSolidBrush (AI panel)");
    // The old brush is freed only now, when its successor exists. If creating that failed, the
    // member becomes empty and handle leaves the edit colours to the system.
    backgroundBrush_ = std::move(brush);
    // Rich Edit controls do not ask their parent for colours with WM_CTLCOLOREDIT, so theirs have
    // to be set again at every change of theme.
    for (HWND box : {promptEdit_, resultEdit_}) {
        setColor(box, roleColor(Role::PrimaryText), roleColor(Role::WindowBackground));
    }
    dwmSetAttribute(window_, kDwmDarkMode, theApp.settings.dark ? 1 : 0);
    // The buttons and the command box paint themselves in the new colours too.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void AIPanel::updateControls() {
    if (!window_) return;
    // The state of the run is read from runs_ each time and not kept in the panel, so the buttons
    // cannot drift away from it.
    const bool running = runs_->Read().running;
    if (runButton_) EnableWindow(runButton_, running ? FALSE : TRUE);
    if (stopButton_) EnableWindow(stopButton_, running ? TRUE : FALSE);
    // The status in the footer is painted text, not a control, so a changed state needs a repaint
    // as well.
    InvalidateRect(window_, nullptr, FALSE);
}

void AIPanel::layout() {
    if (!window_) return;
    RECT rc;
    GetClientRect(window_, &rc);
    // When there is no layout for this size, the controls stay where they are.
    if (const std::optional<ai::PanelLayout> l = ai::LayoutPanel(rc.right, rc.bottom)) {
        const auto place = [](HWND c, const ai::Box& b) { move(c, b.x, b.y, b.width, b.height); };
        place(commandEdit_, l->command);
        place(runButton_, l->run);
        place(stopButton_, l->stop);
        place(promptEdit_, l->prompt);
        place(resultEdit_, l->result);
        place(insertButton_, l->insert);
        place(newTabButton_, l->newTab);
    }
    // The bands and frames that paint draws depend on the size too, so moving the controls alone
    // is not enough.
    InvalidateRect(window_, nullptr, FALSE);
}

void AIPanel::paint(HDC target) {
    RECT rc;
    GetClientRect(window_, &rc);
    const int w = rc.right;
    const int h = rc.bottom;
    // A minimised window has an empty client area, and there is nothing to draw into.
    if (w <= 0 || h <= 0) return;
    // Everything is drawn into a bitmap in memory and copied to the window in one step, so the
    // half-finished picture is never seen.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
    // Either of the two can fail alone, so whichever was created is freed before giving up.
    if (!dc || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        logLastError("CreateCompatibleBitmap (AI panel)");
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const Painter p(dc);
    // The height of the prompt panel. It fills the rows from 163 to m + 163 and the result panel
    // starts at m + 177, so a gap of 14 pixels stays between them at any size.
    const int m = ai::PromptSplit(h);
    HFONT menu = menuFont();
    HFONT title = titleFont_ ? titleFont_.get() : menu;
    HFONT label = labelFont_ ? labelFont_.get() : menu;

    p.fill(0, 0, w, h, roleColor(Role::WindowBackground));
    p.fill(0, 0, w, 68, roleColor(Role::StripBackground));
    p.rule(67, 0, w, roleColor(Role::Rule));
    p.text("LOCAL AI", 24, 12, 420, 42, title, roleColor(Role::PrimaryText));
    p.text("CLI WORKSPACE  /  TAMSOR EDITOR", 25, 41, w - 24, 64, menu,
           roleColor(Role::SecondaryText));
    // The command band.
    p.fill(20, 80, w - 20, 149, roleColor(Role::StripBackground));
    p.rule(80, 20, w - 20, roleColor(Role::Rule));
    p.text("COMMAND", 34, 83, 160, 105, label, roleColor(Role::Accent));
    // The frame behind the command box: with a client width of 900 it runs from 29 to 670. The box
    // itself is placed by ai::LayoutPanel, so a change to one needs a matching change to the
    // other.
    p.fill(29, 106, w - 230, 143, roleColor(Role::WindowBackground));
    // The prompt and result panels.
    p.fill(20, 163, w - 20, m + 163, roleColor(Role::StripBackground));
    p.fill(20, m + 177, w - 20, h - 73, roleColor(Role::StripBackground));
    p.text("PROMPT", 34, 173, 200, 202, label, roleColor(Role::Accent));
    p.text("RESULT", 34, m + 187, 200, m + 216, label, roleColor(Role::Accent));
    p.text("現在の文書をコンテキストとしてCLIの標準入力に送ります", 140, 173, w - 36, 202, menu,
           roleColor(Role::SecondaryText), DT_RIGHT | DT_END_ELLIPSIS);
    p.text("結果を確認してから挿入", 140, m + 187, w - 36, m + 216, menu,
           roleColor(Role::SecondaryText), DT_RIGHT | DT_END_ELLIPSIS);
    // The footer with the run's status.
    p.fill(0, h - 67, w, h, roleColor(Role::StripBackground));
    p.rule(h - 67, 0, w, roleColor(Role::Rule));
    // The text is copied once, so the colour chosen below and the words drawn belong to the same
    // moment.
    const std::string status = runs_->Read().status;
    COLORREF statusColor = roleColor(Role::SecondaryText);
    if (status == ai::kRunning) statusColor = roleColor(Role::Accent);
    if (status == ai::kFailed) statusColor = RGB(220, 125, 115);
    p.text("●  " + status, 24, h - 57, w - 400, h - 13, menu, statusColor);

    BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

bool AIPanel::drawButton(const DRAWITEMSTRUCT& item) {
    // False means that the item is not one of the panel's buttons; handle then leaves it to the
    // default procedure.
    if (item.CtlType != ODT_BUTTON) return false;
    Role fill = Role::Pressed;
    Role text = Role::PrimaryText;
    switch (item.CtlID) {
        case kRunId:
            fill = Role::Accent;
            text = Role::WindowBackground;
            break;
        case kStopId:
            fill = Role::ControlFill;
            break;
        case kInsertId:
        case kNewTabId:
            break;
        default:
            return false;
    }
    // Disabled is tested before pressed and replaces the button's own colours: while a run is
    // going, the run button loses its accent fill.
    if (item.itemState & ODS_DISABLED) {
        fill = Role::StripBackground;
        text = Role::SecondaryText;
    } else if (item.itemState & ODS_SELECTED) {
        fill = Role::Pressed;
        text = Role::PrimaryText;
    }
    const Painter p(item.hDC);
    const RECT& r = item.rcItem;
    p.fill(r.left, r.top, r.right, r.bottom, roleColor(fill));
    p.text(getText(item.hwndItem), r.left, r.top, r.right, r.bottom, menuFont(), roleColor(text),
           DT_CENTER | DT_END_ELLIPSIS);
    return true;
}

void AIPanel::execute() {
    if (!window_) return;
    const std::string command(ai::Trim(getText(commandEdit_)));
    const std::vector<std::string> args = ai::splitCLI(command);
    // A command of nothing but blanks is ignored without a message.
    if (args.empty()) return;
    Result<std::string> program = platform::FindProgram(args.front());
    if (!program.ok()) {
        mbox(window_, std::string(kNotFound) + "\n" + program.error().message(), kCaption,
             MB_ICONWARNING);
        return;
    }
    // The arguments after the program name; the program itself goes into the run as FindProgram
    // resolved it.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // The call gives the first text it objects to, or an empty one. Like the other refusals it
    // comes before Begin, so a refused command starts no run and leaves the previous result on
    // show.
    if (const std::string bad = platform::UnsafeBatchArgument(program.value(), rest);
        !bad.empty()) {
        mbox(window_, kUnsafeBatch + bad, kCaption, MB_ICONWARNING);
        return;
    }
    const std::string prompt = app::normalizeLines(ai::Trim(getText(promptEdit_)));
    if (prompt.empty()) return;
    std::string document;
    std::string dir;
    if (Tab* t = theApp.activeTab()) {
        // Has to come before the next line, which takes the document's text from the tab's record
        // and not from its view.
        syncTab(*t);
        document = t->d->Text;
        // A tab that was never saved has no folder, and `dir` then stays empty.
        if (!t->d->Path.empty()) dir = platform::DirName(t->d->Path);
    }
    std::optional<ai::Ticket> ticket = runs_->Begin(std::chrono::steady_clock::now());
    // Without a ticket no run starts; the result box and the buttons have not been touched yet.
    if (!ticket) return;
    setText(resultEdit_, std::string(kRunningText) + "\n" + command);
    updateControls();
    // Built before the worker starts because it reads the deadline from the ticket, which is moved
    // away in the call below.
    platform::ChildRun run{
        program.value(),        rest, ai::StdinText(prompt, document), dir, ticket->deadline,
        ai::kOutputCollectLimit};
    // The callback only posts a message, so no control is touched from the worker's side: handle
    // receives kRunEnded in the window's own message loop and calls runEnded there.
    ai::StartWorker(
        runs_, std::move(*ticket), std::move(run), platform::RunChild,
        [](ai::WindowId w) { PostMessageW(reinterpret_cast<HWND>(w), kRunEnded, 0, 0); });
}

void AIPanel::stopExecution() {
    runs_->Stop();
    // Only the footer's status is refreshed here; the buttons follow when kRunEnded arrives and
    // runEnded calls updateControls.
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void AIPanel::insertResult() {
    // The text goes into the tab that is active at the time of the click, which need not be the
    // one whose document was sent.
    Tab* t = theApp.activeTab();
    if (!t) return;
    if (t->d->Table) {
        mbox(window_, kTableInsert, kCaption, MB_ICONINFORMATION);
        return;
    }
    const std::string text = app::normalizeLines(getText(resultEdit_));
    if (text.empty()) return;
    insertText(t->documentView(), text);
}

void AIPanel::openResult() {
    const std::string text = app::normalizeLines(getText(resultEdit_));
    // Unlike insertResult this needs no active tab, so it also works while a table is shown.
    if (!text.empty()) newUnsavedTab(text, "AI-Result.txt");
}

void AIPanel::runEnded() {
    // The message carries no data, both its parameters being 0, so the outcome is taken from the
    // snapshot.
    const ai::Snapshot s = runs_->Read();
    if (s.status == ai::kRunning) return;  // a newer run started since
    setText(resultEdit_, s.result);
    updateControls();
}

void AIPanel::destroyed() {
    runs_->Closed();
    titleFont_.reset();
    labelFont_.reset();
    backgroundBrush_.reset();
    // The panel object outlives its window. Null handles turn later calls such as setEditorFont or
    // layout into no-ops and let show create a new window; old values could come to name some
    // other window.
    window_ = commandEdit_ = promptEdit_ = resultEdit_ = nullptr;
    runButton_ = stopButton_ = insertButton_ = newTabButton_ = nullptr;
}

LRESULT AIPanel::handle(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_DESTROY:
            destroyed();
            return 0;
        case WM_SIZE:
            layout();
            return 0;
        case WM_PAINT: {
            // The scope is opened even when there is nothing to paint, because a WM_PAINT whose
            // area is not validated is sent again and again.
            PaintScope scope(w);
            if (window_) paint(scope.dc());
            return 0;
        }
        case WM_CLOSE:
            // The run is stopped while the window still exists; DestroyWindow then leads to
            // WM_DESTROY, where destroyed clears the members.
            stopExecution();
            DestroyWindow(w);
            return 0;
        case WM_ERASEBKGND:
            // Claims that the background is erased: paint covers the whole client area anyway, and
            // erasing first would flicker.
            return 1;
        case WM_DRAWITEM:
            if (drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) return 1;
            return DefWindowProcW(w, msg, wp, lp);
        case WM_COMMAND:
            // The low word is the control's identifier. Notifications from the edit boxes arrive
            // here too and fall through to the default procedure.
            switch (LOWORD(wp)) {
                case kRunId:
                    execute();
                    return 0;
                case kStopId:
                    stopExecution();
                    return 0;
                case kInsertId:
                    insertResult();
                    return 0;
                case kNewTabId:
                    openResult();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CTLCOLOREDIT:
        // A read-only or disabled EDIT control asks with this message instead of WM_CTLCOLOREDIT.
        case WM_CTLCOLORSTATIC: {
            const auto control = reinterpret_cast<HWND>(lp);
            if (!backgroundBrush_ ||
                (control != commandEdit_ && control != promptEdit_ && control != resultEdit_)) {
                break;
            }
            const auto dc = reinterpret_cast<HDC>(wp);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, roleColor(Role::PrimaryText));
            SetBkColor(dc, roleColor(Role::WindowBackground));
            // The system does not take the brush over; it stays owned by the panel until the next
            // theme change or destroyed.
            return reinterpret_cast<LRESULT>(backgroundBrush_.get());
        }
        case WM_MOUSEWHEEL:
            // A wheel message that reaches the panel is handed to the box under the pointer,
            // whether or not that box has the focus.
            for (HWND box : {promptEdit_, resultEdit_}) {
                if (wheelOver(box, lp)) return SendMessageW(box, msg, wp, lp);
            }
            break;
        case kRunEnded:
            runEnded();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void AIPanel::themeChanged() {
    refreshTheme();
}

void AIPanel::fontsChanged() {
    // Fonts first, since refreshTheme ends by redrawing everything. The menu font needs no step
    // here: paint and drawButton ask for it each time they draw.
    setEditorFont(theApp.editorFont.get());
    refreshTheme();
}

}  // namespace tamsor::shell
