// The chrome: painting the core's layout through one off-screen bitmap, and the mouse on it.
#include "shell/chrome.h"

#include <richedit.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "commands/command_ids.h"
#include "document/document.h"
#include "settings/settings.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/failure_log.h"
#include "shell/line_numbers.h"
#include "shell/menus.h"
#include "shell/tabs.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// Logs a failed creation and returns an empty handle, so a caller can test the result and keep the
// font it already has. The height goes to CreateFontW as it stands: a negative value asks for that
// character height in pixels, a positive one for the cell height.
UniqueFont createUIFont(std::string_view face, int height) {
    HFONT f = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          static_cast<DWORD>(theApp.settings.fontQuality), DEFAULT_PITCH,
                          wide(face).c_str());
    if (!f) logLastError("CreateFontW (chrome)");
    return UniqueFont(f);
}

int dpi() {
    return editorDPI(theApp.hwnd);
}

// The tabs as the strip shows them.
std::vector<chrome::ChromeTab> chromeTabs() {
    // The list keeps the order of theApp.tabs, so theApp.active and the indexes passed to
    // switchTab fit both.
    std::vector<chrome::ChromeTab> tabs;
    tabs.reserve(theApp.tabs.size());
    for (const auto& t : theApp.tabs) tabs.push_back({t->d->Title, t->d->Dirty});
    return tabs;
}

// Line and column (both from 0) of the selection start in a text control.
std::pair<int, int> caretOf(HWND control) {
    if (!control) return {0, 0};
    CHARRANGE sel{};
    SendMessageW(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    // The column is counted from the start of the logical line: a selection starting at 130 in a
    // line that starts at 120 gives column 10.
    const LinePlace place = logicalLineOf(control, sel.cpMin);
    return {place.line, static_cast<int>(sel.cpMin - place.start)};
}

// DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX prints an ampersand as it
// is; without it a tab title with one would lose the character and show an underline.
UINT drawTextFlags(chrome::Align align) {
    constexpr UINT kBase = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    switch (align) {
        case chrome::Align::Centered:
            return kBase | DT_CENTER;
        case chrome::Align::Right:
            return kBase | DT_RIGHT;
        case chrome::Align::LeftEllipsis:
            return kBase | DT_END_ELLIPSIS;
        case chrome::Align::CenteredEllipsis:
            return kBase | DT_CENTER | DT_END_ELLIPSIS;
        case chrome::Align::RightEllipsis:
            return kBase | DT_RIGHT | DT_END_ELLIPSIS;
    }
    // DT_LEFT is zero, so the base flags alone mean plain left alignment.
    return kBase;
}

RECT toRect(const chrome::Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// A compatible bitmap selected into a memory DC for one paint, released in reverse order.
class OffscreenBitmap {
public:
    // The bitmap is made compatible with the target and not with the new memory DC: a fresh memory
    // DC holds a monochrome bitmap, and the result would be monochrome too.
    OffscreenBitmap(HDC target, int width, int height)
        : dc_(CreateCompatibleDC(target)), bitmap_(CreateCompatibleBitmap(target, width, height)) {
        if (!dc_) logLastError("CreateCompatibleDC (chrome)");
        if (!bitmap_) logLastError("CreateCompatibleBitmap (chrome)");
        // old_ is set only when both objects exist and the selection worked, which is why ready()
        // needs to test nothing else.
        if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
    }
    ~OffscreenBitmap() {
        // GDI does not delete a bitmap properly while it is selected into a DC, so the first
        // bitmap goes back before ours is deleted.
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    // A copy would free the same GDI handles a second time.
    OffscreenBitmap(const OffscreenBitmap&) = delete;
    OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;
    bool ready() const { return old_ != nullptr; }
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

void Chrome::init() {
    // Never shown: it holds the footer's texts for other programs to read (screen readers,
    // the end-to-end tests), as the hidden tab control holds the tab titles.
    footerText_ = createChild({.cls = L"STATIC",
                               .style = WS_CHILD,
                               .width = 1,
                               .height = 1,
                               .parent = theApp.hwnd,
                               .id = kIdFooterText});
    rebuildUIFont();
    rebuildFonts();
    refreshTheme();
    icons_ = initLanguageIcons();
}

// The reset handles are left empty, so after this menuFont() returns null and ctlColor() takes its
// early exit.
void Chrome::release() {
    menuFont_.reset();
    tabFont_.reset();
    footerFont_.reset();
    brush_.reset();
    closeLanguageIcons(icons_);
    destroyMenus();
}

// When the new font cannot be made, the current one stays in use and nothing is repainted.
void Chrome::rebuildUIFont() {
    UniqueFont font = createUIFont(chrome::kMenuFontFace, chrome::menuFontHeight(dpi()));
    if (!font) return;
    // The old font is freed only once the find bar has the new one.
    UniqueFont old = std::exchange(menuFont_, std::move(font));
    theApp.findBar.setFont(menuFont_.get());
    old.reset();
    invalidate();
}

// The two fonts are built and replaced independently, so a failure of one still lets the other
// change. The same point sizes feed tabBottom() and footerHeight(), so a caller that changed a
// size must also lay out the child windows again, as appCommand does.
void Chrome::rebuildFonts() {
    const int d = dpi();
    UniqueFont tab =
        createUIFont(chrome::kTabFontFace, -chrome::fontPixels(theApp.settings.tabFontSize, d));
    UniqueFont footer = createUIFont(chrome::kFooterFontFace,
                                     -chrome::fontPixels(theApp.settings.footerFontSize, d));
    if (tab) tabFont_ = std::move(tab);
    if (footer) footerFont_ = std::move(footer);
    invalidate();
}

void Chrome::refreshTheme() {
    const auto colors = chrome::chromeColors(theApp.settings.dark);
    const COLORREF fill = chrome::roleColor(colors, chrome::Role::ControlFill).colorref();
    // The old brush is given up only when the new one exists; after a failure ctlColor() still has
    // a valid brush, though in the former colour.
    if (UniqueBrush brush{CreateSolidBrush(fill)}) {
        brush_ = std::move(brush);
    } else {
        logLastError("CreateSolidBrush (chrome)");
    }
    // The find bar's fields and labels ask for their colours again.
    for (HWND w :
         {theApp.findBar.findEdit, theApp.findBar.replaceEdit, theApp.findBar.findLabel,
          theApp.findBar.replaceLabel, theApp.findBar.findNextButton, theApp.findBar.replaceButton,
          theApp.findBar.replaceAllButton, theApp.findBar.closeButton, theApp.findBar.caseButton,
          theApp.findBar.wordButton, theApp.findBar.regexButton, theApp.findBar.countLabel,
          theApp.findBar.gotoLabel, theApp.findBar.gotoEdit}) {
        // The null test matters: InvalidateRect with a null window would repaint every window on
        // the desktop.
        if (w) InvalidateRect(w, nullptr, TRUE);
    }
    invalidate();
}

HFONT Chrome::menuFont() const {
    return menuFont_.get();
}

// Worked out on each call from the DPI and the font size, so a changed setting counts at once.
int Chrome::tabBottom() const {
    return chrome::chromeTabBottom(dpi(), theApp.settings.tabFontSize);
}

int Chrome::footerHeight() const {
    return chrome::chromeFooterHeight(dpi(), theApp.settings.footerFontSize);
}

// The handle stays owned by the Chrome object and is valid until the next rebuild or release().
HFONT Chrome::fontOf(chrome::Font font) const {
    switch (font) {
        case chrome::Font::Menu:
            return menuFont_.get();
        case chrome::Font::Tab:
            return tabFont_.get();
        case chrome::Font::Footer:
            return footerFont_.get();
    }
    return nullptr;
}

// Looks the colour up in the current theme on each call, unlike brush_, which changes only in
// refreshTheme().
COLORREF Chrome::color(chrome::Role role) const {
    return chrome::roleColor(chrome::chromeColors(theApp.settings.dark), role).colorref();
}

// Gathers a snapshot of the application state for one layout. The result is tied to this object
// and to measureDc: pendingKeys may view footerKeys_, and the measure callback uses both. It must
// therefore be consumed before the DC goes away or input() runs again, as paint() does by handing
// it straight to layoutChrome.
chrome::ChromeInput Chrome::input(HDC measureDc, int width, int height) const {
    chrome::ChromeInput in;
    in.width = width;
    in.height = height;
    in.dpi = dpi();
    in.dark = theApp.settings.dark;
    in.tabFontPoints = theApp.settings.tabFontSize;
    in.footerFontPoints = theApp.settings.footerFontSize;
    in.tabs = chromeTabs();
    in.active = theApp.active;
    in.firstVisible = firstVisible_;
    in.hotMenu = stripMenu_.hot;
    in.findVisible = theApp.findBar.visible;
    if (const Tab* t = theApp.activeTab()) {
        const document::Document& d = *t->d;
        chrome::ActiveDocument doc;
        doc.path = d.Path;
        doc.language = d.Language;
        doc.table = d.Table;
        doc.visual = d.Visual;
        doc.encodingName = document::EncodingString(d.Encoding);
        doc.newline = d.Newline;
        // While a percentage is set, the caret fields keep their defaults, since reading the caret
        // means sending a message to the control.
        if (loadPercent_) {
            doc.loadPercent = loadPercent_;
        } else {
            std::tie(doc.caretLine, doc.caretColumn) = caretOf(t->documentView());
        }
        in.document = std::move(doc);
    }
    if (const Tab* t = theApp.activeTab()) in.mode.vimMode = VimMode::modeName(*t);
    in.mode.keyMode = settings::KeyModeName(theApp.settings.keyMode);
    footerKeys_ = theApp.keys.footerKeys();  // kept while the input views it
    in.mode.pendingKeys = footerKeys_;
    // A note about the start (files of the last session not found) while no keys are pending.
    if (in.mode.pendingKeys.empty()) in.mode.pendingKeys = theApp.session.footerNote();
    in.mode.emacsArg = EmacsMode::argument(theApp.activeTab());
    in.mode.emacsMark = EmacsMode::marked(theApp.activeTab());
    in.zoom = theApp.settings.zoom;
    // Measures in the DC that the text is later drawn into, with the same fonts, so the widths the
    // layout reserves agree with the painted text. The former font is put back after each call.
    in.measure = [this, measureDc](chrome::Font font, std::string_view text) {
        const std::wstring units = wide(text);
        HGDIOBJ old = SelectObject(measureDc, fontOf(font));
        SIZE size{};
        GetTextExtentPoint32W(measureDc, units.c_str(), static_cast<int>(units.size()), &size);
        SelectObject(measureDc, old);
        return static_cast<int>(size.cx);
    };
    return in;
}

void Chrome::setLoadProgress(std::optional<int> percent) {
    // Repeated values cost nothing: reports of 41, 41 and 42 repaint the footer twice, not three
    // times.
    if (percent == loadPercent_) return;
    loadPercent_ = percent;
    if (!theApp.hwnd) return;
    RECT rc;
    GetClientRect(theApp.hwnd, &rc);
    // Narrows the client rectangle to the footer strip: with a client height of 800 and a footer
    // of 24, the top becomes 776.
    rc.top = rc.bottom - footerHeight();
    // RDW_UPDATENOW delivers WM_PAINT before this call returns; otherwise the paint would wait
    // until the message queue had nothing else to do, and a running load could hide the progress.
    RedrawWindow(theApp.hwnd, &rc, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Runs in three steps: lay out, publish the hit map and footer texts, then draw into the bitmap
// and copy it over. Each early return comes before the state is touched, so hits_ and
// firstVisible_ go on describing the last complete layout.
void Chrome::paint(HDC dc) {
    RECT rc;
    GetClientRect(theApp.hwnd, &rc);
    // A minimised window has an empty client area, for which there is nothing to lay out.
    if (rc.right < 1 || rc.bottom < 1) return;
    OffscreenBitmap off(dc, rc.right, rc.bottom);
    if (!off.ready()) return;
    HDC mem = off.dc();
    const chrome::ChromeLayout layout = chrome::layoutChrome(input(mem, rc.right, rc.bottom));
    if (layout.ops.empty()) return;
    // The layout may settle on another first tab than the one asked for. Keeping its answer
    // together with its hit map makes later clicks match the tabs now drawn.
    firstVisible_ = layout.firstVisible;
    hits_ = layout.hits;
    // The footer's texts, left to right, tab-separated.
    std::string footer;
    const int footerTop = rc.bottom - footerHeight();
    for (const chrome::DrawOp& op : layout.ops) {
        const auto* text = std::get_if<chrome::TextOp>(&op);
        // A text belongs to the footer when its top is at or below the strip's top edge: with a
        // client height of 600 and a footer of 20, that is 580 or more.
        if (!text || text->rect.top < footerTop) continue;
        if (!footer.empty()) footer += '\t';
        footer += text->text;
    }
    // Compared with the last texts sent, so a repaint that leaves the footer as it was sends
    // nothing to the hidden window.
    if (footerText_ && footer != footerShown_) {
        footerShown_ = footer;
        setText(footerText_, footer);
    }

    SetBkMode(mem, TRANSPARENT);
    UniqueBrush brush;
    // CLR_INVALID matches no real colour, so the first fill makes a brush.
    COLORREF brushColor = CLR_INVALID;
    HGDIOBJ oldFont = SelectObject(mem, menuFont_.get());
    // The operations are drawn in list order, so a later one covers an earlier one where they
    // overlap.
    for (const chrome::DrawOp& op : layout.ops) {
        if (const auto* fill = std::get_if<chrome::FillOp>(&op)) {
            const COLORREF c = chrome::roleColor(layout.colors, fill->role).colorref();
            // A brush is reused while neighbouring fills share a colour: fills in colours A, A, B
            // create two brushes. The second test tries again after a failed creation.
            if (c != brushColor || !brush) {
                brush.reset(CreateSolidBrush(c));
                brushColor = c;
            }
            const RECT r = toRect(fill->rect);
            if (brush) FillRect(mem, &r, brush.get());
        } else if (const auto* text = std::get_if<chrome::TextOp>(&op)) {
            std::wstring units = wide(text->text);
            RECT r = toRect(text->rect);
            SelectObject(mem, fontOf(text->font));
            SetTextColor(mem, chrome::roleColor(layout.colors, text->role).colorref());
            DrawTextW(mem, units.data(), static_cast<int>(units.size()), &r,
                      drawTextFlags(text->align));
        } else if (const auto* icon = std::get_if<chrome::IconOp>(&op)) {
            drawLanguageIcon(icons_, mem, icon->language, icon->x, icon->y);
        }
    }
    // Takes our font out of the memory DC before the DC is destroyed; the loop itself restores
    // nothing, because each text selects its own font.
    SelectObject(mem, oldFont);
    // The finished picture reaches the window in one copy, so no half-drawn state flickers on
    // screen.
    if (!BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY)) {
        logLastError("BitBlt (chrome)");
    }
}

// Only marks the client area as out of date; several calls before the next WM_PAINT lead to a
// single paint.
void Chrome::invalidate() {
    if (theApp.hwnd) InvalidateRect(theApp.hwnd, nullptr, FALSE);
}

// Changes just the starting index. The hit map still describes the old position until the next
// paint. Before the main window exists the width passed on is 0.
void Chrome::ensureActiveVisible() {
    RECT rc{};
    if (theApp.hwnd) GetClientRect(theApp.hwnd, &rc);
    const auto tabs = chromeTabs();
    firstVisible_ = chrome::ensureActiveChromeTab(tabs, theApp.active, firstVisible_, rc.right);
    invalidate();
}

void Chrome::applyEffect(chrome::MenuEffect effect) {
    if (effect == chrome::MenuEffect::None) return;
    invalidate();
    // EndMenu makes the TrackPopupMenu call in mouseMenu() return, and that loop then decides
    // whether another menu follows.
    if (effect == chrome::MenuEffect::RepaintAndEndMenu) EndMenu();
}

void Chrome::hover(int x, int y) {
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, theApp.hwnd, 0};
        // A request for WM_MOUSELEAVE is good for one message, so leave() clears the flag and the
        // next move asks again. If the request fails, the flag stays false and the next move
        // retries.
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    applyEffect(chrome::hoverAt(stripMenu_, hits_, x, y));
}

void Chrome::leave() {
    trackingLeave_ = false;
    // While a strip menu is shown its label stays highlighted.
    if (stripMenu_.open >= 0) return;
    // The point (-1, -1) lies outside the client area and so stands for no label.
    applyEffect(chrome::hoverAt(stripMenu_, hits_, -1, -1));
}

void Chrome::requestMenuAt(int x, int y) {
    applyEffect(chrome::requestMenuAtPoint(stripMenu_, hits_, x, y));
}

void Chrome::menuIdle() {
    // A negative value means that no strip menu is shown, so idle messages from other menus, such
    // as the tab list, are ignored.
    if (stripMenu_.open < 0) return;
    POINT pt;
    if (!GetCursorPos(&pt)) return;
    // The cursor position is in screen coordinates, while the hit map holds client coordinates.
    ScreenToClient(theApp.hwnd, &pt);
    requestMenuAt(pt.x, pt.y);
}

// While a menu is shown, its own modal loop takes the mouse messages, so hover() does not see
// them. This filter watches that loop and passes each message on unchanged.
LRESULT CALLBACK Chrome::menuFilter(int code, WPARAM wp, LPARAM lp) {
    Chrome* self = menuLoopOwner_;
    if (self && code == MSGF_MENU && lp) {
        const auto* msg = reinterpret_cast<const MSG*>(lp);
        if (msg->message == WM_MOUSEMOVE && self->stripMenu_.open >= 0) {
            POINT pt = msg->pt;
            ScreenToClient(theApp.hwnd, &pt);
            self->requestMenuAt(pt.x, pt.y);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Runs a modal loop and returns only when the last menu has closed. Moving from menu 0 to label 2
// goes like this: requestMenuAt() ends menu 0, TrackPopupMenu returns 0, menuClosed names 2, and
// the loop opens that menu.
void Chrome::mouseMenu(int index) {
    if (!chrome::canOpenMenu(stripMenu_, index)) return;
    // The thread id limits the hook to the menus of this thread.
    hook_ = SetWindowsHookExW(WH_MSGFILTER, menuFilter, nullptr, GetCurrentThreadId());
    // Without the hook the menus still work; moving to another label then needs a click.
    if (!hook_) logLastError("SetWindowsHookExW (strip menu)");
    menuLoopOwner_ = this;
    for (int i = index; i >= 0;) {
        HMENU menu = theApp.menus.strip[static_cast<std::size_t>(i)];
        if (!menu) break;
        // The state is updated before the repaint, so the label is drawn as open, and before the
        // menu loop, so menuFilter() and menuIdle() know which menu is shown.
        chrome::menuOpening(stripMenu_, i);
        // The menus at 0 and 2 have content that depends on the current state, so they are brought
        // up to date just before they are shown.
        if (i == 0) theApp.session.fillRecentMenu(menu);
        if (i == 2) markViewMenu();
        invalidate();
        // Paints now, before the menu loop takes over. The paint also replaces hits_, so the label
        // may only be looked up afterwards.
        UpdateWindow(theApp.hwnd);
        const chrome::Rect& label = hits_.menus[static_cast<std::size_t>(i)];
        POINT pt{label.left, hits_.menuBottom};
        ClientToScreen(theApp.hwnd, &pt);
        // Windows wants the owner in the foreground; otherwise the menu can stay open when the
        // user clicks elsewhere.
        SetForegroundWindow(theApp.hwnd);
        const auto id = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                         pt.x, pt.y, 0, theApp.hwnd, nullptr));
        // TPM_RETURNCMD gives back the chosen id instead of sending WM_COMMAND. Posting it lets
        // the command run after this loop has ended and the hook has been removed.
        if (id != 0) PostMessageW(theApp.hwnd, commands::kCommandMessage, id, 0);
        i = chrome::menuClosed(stripMenu_, id != 0);
    }
    // Reached after a missing menu as well, so the state, the owner and the hook are cleared on
    // both ways out of the loop.
    chrome::menuLoopEnded(stripMenu_);
    menuLoopOwner_ = nullptr;
    if (hook_) UnhookWindowsHookEx(std::exchange(hook_, nullptr));
    invalidate();
}

void Chrome::overflow() {
    if (theApp.tabs.empty()) return;
    const auto tabs = chromeTabs();
    HMENU menu = CreatePopupMenu();
    if (!menu) {
        logLastError("CreatePopupMenu (tab list)");
        return;
    }
    for (const auto& item : chrome::overflowMenuItems(tabs, theApp.active)) {
        appendMenu(menu, MF_STRING | (item.checked ? MF_CHECKED : 0), item.id, item.label);
    }
    POINT pt{hits_.overflow.left, hits_.overflow.bottom};
    ClientToScreen(theApp.hwnd, &pt);
    SetForegroundWindow(theApp.hwnd);
    const auto id = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, theApp.hwnd, nullptr));
    // The choice is already a plain number, so the menu can go before switchTab runs. A dismissed
    // menu gives id 0.
    DestroyMenu(menu);
    if (const auto chosen = chrome::overflowChoice(id, static_cast<int>(theApp.tabs.size()))) {
        switchTab(*chosen);
    }
}

// Decides from the hit map of the last paint. A consumed click returns true even when its action
// is None, while an unconsumed one is left to the caller.
bool Chrome::click(int x, int y) {
    std::optional<std::string_view> language;
    if (const Tab* t = theApp.activeTab()) language = t->d->Language;
    const chrome::Click c = chrome::clickAt(hits_, x, y, language);
    if (!c.consumed) return false;
    using chrome::ClickAction;
    switch (c.action) {
        case ClickAction::None:
            break;
        case ClickAction::OpenMenu:
            mouseMenu(c.index);
            break;
        case ClickAction::CloseTab:
            closeTab(c.index);
            break;
        case ClickAction::SwitchTab:
            switchTab(c.index);
            break;
        case ClickAction::Overflow:
            overflow();
            break;
        case ClickAction::LanguageMenu:
            showLanguageMenu();
            break;
        case ClickAction::NewlineMenu:
            showNewlineMenu();
            break;
        case ClickAction::EncodingMenu:
            showEncodingMenu();
            break;
        case ClickAction::ZoomMenu:
            showZoomMenu();
            break;
        default:
            // The remaining actions are plain commands; one without a command id is swallowed
            // without effect.
            if (const auto id = chrome::clickCommand(c.action)) appCommand(*id);
            break;
    }
    return true;
}

HBRUSH Chrome::ctlColor(HDC dc, HWND child) {
    const FindBar& bar = theApp.findBar;
    // Without a brush no colours are set either, so the control keeps its default look as a whole.
    // The buttons are not in this list because drawItem() paints them.
    if (!child || !brush_ ||
        (child != bar.findEdit && child != bar.replaceEdit && child != bar.findLabel &&
         child != bar.replaceLabel && child != bar.countLabel && child != bar.gotoLabel &&
         child != bar.gotoEdit)) {
        return nullptr;
    }
    SetTextColor(dc, color(chrome::kFindBarText));
    SetBkColor(dc, color(chrome::kFindBarBackground));
    // The brush stays ours: the system fills with it but does not delete it.
    return brush_.get();
}

bool Chrome::drawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_BUTTON) return false;
    // An option toggle of the find bar that is on looks pressed, with a line along its foot.
    const bool on = theApp.findBar.toggleOn(item.hwndItem);
    // A toggle that is on and a button held down get the same fill; only the toggle also gets the
    // line.
    const COLORREF fill = color(chrome::buttonFill(on || (item.itemState & ODS_SELECTED) != 0));
    if (UniqueBrush brush{CreateSolidBrush(fill)}) {
        FillRect(item.hDC, &item.rcItem, brush.get());
    }
    if (on) {
        RECT foot = item.rcItem;
        // The line is 2 pixels high: for a button whose bottom is 30 it covers 28 to 30.
        foot.top = foot.bottom - 2;
        if (UniqueBrush accent{CreateSolidBrush(color(chrome::kFindBarText))}) {
            FillRect(item.hDC, &foot, accent.get());
        }
    }
    std::wstring text = wide(getText(item.hwndItem));
    RECT r = item.rcItem;
    constexpr int kInset = 5;
    r.left += kInset;
    r.right -= kInset;
    HGDIOBJ old = SelectObject(item.hDC, menuFont_.get());
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, color(chrome::kFindBarText));
    DrawTextW(item.hDC, text.data(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The DC belongs to the system, so it must not keep our font selected.
    SelectObject(item.hDC, old);
    return true;
}

void Chrome::themeChanged() {
    refreshTheme();
}

// Only repaints; replacing the chrome's own fonts is left to rebuildUIFont() and rebuildFonts().
void Chrome::fontsChanged() {
    invalidate();
}

}  // namespace tamsor::shell
