// Mouse input on the chrome as decisions: what a point hits, what a click does, which strip
// menu the pointer asks for, and the overflow list of tabs.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "chrome/layout.h"
#include "commands/command_ids.h"
#include "commands/menus.h"

namespace tamsor::chrome {

/// The band of the chrome a point lies in, by its y alone.
enum class Region { MenuStrip, TabStrip, Below };

enum class Target {
    None,
    Menu,
    CloseBox,
    Tab,
    NewTab,
    Overflow,
    ViewButton,
    ModeLabel,
    Language,
    Newline,
    Encoding,
    ZoomOut,
    ZoomLabel,
    ZoomIn,
};

struct Hit {
    Region region = Region::Below;
    Target target = Target::None;
    int index = -1;  ///< menu or tab index for Menu, CloseBox and Tab
    friend bool operator==(const Hit&, const Hit&) = default;
};

/// What (x, y) hits, first hit wins within its band: menu labels above the tab strip; close
/// boxes, tabs, the new-tab and the overflow button in it; the view button and then the footer's
/// mode label, language, newline, encoding and zoom buttons below it.
Hit hitTest(const HitMap& hits, int x, int y);

/// The label index under (x, y), or -1.
int menuAt(const HitMap& hits, int x, int y);

enum class ClickAction {
    None,
    OpenMenu,   ///< the strip menu `index`
    CloseTab,   ///< tab `index`, without switching to it first
    SwitchTab,  ///< tab `index`
    NewTab,
    Overflow,  ///< the overflow list of tabs
    ToggleTable,
    ToggleVisual,
    Format,
    ToggleKeys,
    LanguageMenu,
    NewlineMenu,
    EncodingMenu,  ///< reopen as or save in another encoding
    ZoomOut,       ///< zoom by -10
    ZoomMenu,
    ZoomIn,  ///< zoom by +10
};

struct Click {
    ClickAction action = ClickAction::None;
    int index = -1;
    /// The chrome took the click; otherwise the default window procedure runs.
    bool consumed = false;
    friend bool operator==(const Click&, const Click&) = default;
};

/// What a left click at (x, y) does. `activeLanguage` is the active tab's language, nothing
/// without an active tab; it chooses what the view button does. A click anywhere in the tab
/// strip is consumed, even when it hits nothing.
Click clickAt(const HitMap& hits, int x, int y, std::optional<std::string_view> activeLanguage);

/// The menu command that performs a click action, for the actions that are plain commands.
std::optional<commands::CommandId> clickCommand(ClickAction action);

/// The strip menus' state while the pointer moves over the strip.
struct StripMenu {
    int hot = -1;        ///< highlighted label
    int open = -1;       ///< menu being shown
    int requested = -1;  ///< label the pointer moved to while a menu was shown
};

enum class MenuEffect {
    None,
    Repaint,            ///< the highlight changed
    RepaintAndEndMenu,  ///< another menu was requested: close the shown one so it can open
};

/// Pointer moved to (x, y) on the main window.
MenuEffect hoverAt(StripMenu& s, const HitMap& hits, int x, int y);

/// Pointer at (x, y) while a strip menu is shown (from the menu's message filter or idle
/// message): requests the label under it when that is another menu not yet requested.
MenuEffect requestMenuAtPoint(StripMenu& s, const HitMap& hits, int x, int y);

/// True when menu `index` may be opened now: a strip menu index and none shown.
bool canOpenMenu(const StripMenu& s, int index);

/// Menu `index` is about to be shown.
void menuOpening(StripMenu& s, int index);

/// The shown menu has closed: returns the menu to show next, or -1 to leave the menu loop
/// (a command was chosen, or nothing else was requested).
int menuClosed(StripMenu& s, bool commandChosen);

/// The menu loop has ended.
void menuLoopEnded(StripMenu& s);

/// Item ids of the overflow list: kOverflowFirstId + tab index.
inline constexpr int kOverflowFirstId = 5000;

/// The overflow list: each tab's title, "  ●" after unsaved ones, the active tab checked.
std::vector<commands::PopupItem> overflowMenuItems(std::span<const ChromeTab> tabs, int active);

/// The tab chosen in the overflow list, or nothing for an id outside it (0 when dismissed).
std::optional<int> overflowChoice(int id, int tabCount);

/// Fill of an owner-drawn find-bar button.
inline Role buttonFill(bool pressed) {
    return pressed ? Role::Pressed : Role::ControlFill;
}

/// Text and background of the find bar's fields and labels, and the text of its buttons.
inline constexpr Role kFindBarText = Role::PrimaryText;
inline constexpr Role kFindBarBackground = Role::ControlFill;

}  // namespace tamsor::chrome
