// The main window's own drawing: menu strip, tab strip, view strip and footer, and the mouse on
// them. The geometry, the hit map and the decisions come from the chrome core library
// (src/chrome); this object paints what it returns, keeps the hit map of the last paint and
// the strip menus' state, and turns clicks into the tab, menu and command calls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/interaction.h"
#include "chrome/layout.h"
#include "shell/handles.h"
#include "shell/language_icons.h"
#include "shell/workspace.h"

namespace tamsor::shell {

/// Control id of the hidden window that holds the footer's texts.
inline constexpr int kIdFooterText = 731;

class Chrome : public WorkspaceListener {
public:
    // What it hears of the workspace.
    void themeChanged() override;
    void fontsChanged() override;

    /// Creates the fonts, the brush and the language icons once the main window and its
    /// children exist, and gives the find bar the menu font.
    void init();
    /// Frees the fonts, the brush, the icons and the menus (WM_DESTROY).
    void release();

    /// Paints the whole chrome through one off-screen bitmap into the main window's paint DC
    /// (WM_PAINT; WM_ERASEBKGND is answered without erasing).
    void paint(HDC dc);
    /// Bottom of the menu and tab strips in client pixels: where the find bar or the view
    /// starts.
    int tabBottom() const;
    /// Height of the footer strip at the client bottom.
    int footerHeight() const;
    /// Asks for the chrome to be painted again.
    void invalidate();
    /// Scrolls the tab strip so that the active tab is shown (`ensureActiveChromeTab`).
    void ensureActiveVisible();

    /// The mouse moved to client point (x, y) (WM_MOUSEMOVE): the menu label highlight.
    void hover(int x, int y);
    /// The mouse left the main window (WM_MOUSELEAVE): no label stays highlighted.
    void leave();
    /// Left button down at client point (x, y); true when the chrome took the click.
    bool click(int x, int y);
    /// Draws an owner-drawn find-bar button (WM_DRAWITEM); true when it did.
    bool drawItem(const DRAWITEMSTRUCT& item);
    /// Colours of a find-bar field or label (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC): sets them on
    /// `dc` and returns the brush, or none for other controls.
    HBRUSH ctlColor(HDC dc, HWND child);
    /// A menu the chrome opened is idle (WM_ENTERIDLE with MSGF_MENU).
    void menuIdle();

    /// The menu font once the chrome is initialised, else none.
    HFONT menuFont() const;
    /// Rebuilds the menu font (after a change of rendering quality).
    void rebuildUIFont();
    /// Rebuilds the tab and footer fonts from their sizes and repaints.
    void rebuildFonts();
    /// Takes the colours of the current theme.
    void refreshTheme();

    /// While a file's text streams into its view: the percent read, shown in the footer
    /// (nothing when no load runs). The footer is painted at once; the chrome asks the loading
    /// view nothing while the load runs.
    void setLoadProgress(std::optional<int> percent);
    bool loading() const { return loadPercent_.has_value(); }
    /// The language icons (for the language menu).
    const LanguageIcons& icons() const { return icons_; }

private:
    /// Opens strip menu `index` under its label and lets the pointer switch menus until one
    /// closes without another being asked for (`chromeMouseMenu`).
    void mouseMenu(int index);
    /// The list of all tabs under the overflow button; the chosen one is switched to
    /// (`chromeOverflow`).
    void overflow();
    /// The pointer is at client point (x, y) while a strip menu is shown.
    void requestMenuAt(int x, int y);
    void applyEffect(chrome::MenuEffect effect);
    static LRESULT CALLBACK menuFilter(int code, WPARAM wp, LPARAM lp);

    chrome::ChromeInput input(HDC measureDc, int width, int height) const;
    HFONT fontOf(chrome::Font font) const;
    COLORREF color(chrome::Role role) const;

    UniqueFont menuFont_;
    UniqueFont tabFont_;
    UniqueFont footerFont_;
    UniqueBrush brush_;  ///< control fill, for the find bar's fields and labels
    LanguageIcons icons_;
    // The footer's keys as the last input() gave them: its layout input views this text.
    mutable std::string footerKeys_;
    std::optional<int> loadPercent_;
    /// The hidden window that holds the footer's texts, and the texts it holds.
    HWND footerText_ = nullptr;
    std::string footerShown_;
    /// Leftmost tab drawn in the strip.
    int firstVisible_ = 0;
    /// Everything clickable of the last paint.
    chrome::HitMap hits_;
    chrome::StripMenu stripMenu_;
    /// WM_MOUSELEAVE has been asked for since the pointer entered the window.
    bool trackingLeave_ = false;
    /// The message-filter hook while a strip menu loop runs, and the chrome it serves (a hook
    /// procedure has no place for its own data).
    HHOOK hook_ = nullptr;
    static inline Chrome* menuLoopOwner_ = nullptr;
};

}  // namespace tamsor::shell
