// Decisions behind the chrome's mouse handling.
#include "chrome/interaction.h"

#include <string>
#include <utility>

namespace tamsor::chrome {
namespace {

// The first match in list order wins; the index returned is the one stored in the entry, not its
// place in the list.
Hit inStrip(const std::vector<ChromeHit>& list, Region region, Target target, int x, int y) {
    for (const ChromeHit& h : list) {
        if (h.rect.contains(x, y)) return {region, target, h.index};
    }
    return {region, Target::None, -1};
}

}  // namespace

int menuAt(const HitMap& hits, int x, int y) {
    for (std::size_t i = 0; i < hits.menus.size(); ++i) {
        if (hits.menus[i].contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

Hit hitTest(const HitMap& hits, int x, int y) {
    // The bands are tested from the top down with upper limits only, so a negative y also lands in
    // the menu strip.
    if (y < hits.menuBottom) {
        const int i = menuAt(hits, x, y);
        return {Region::MenuStrip, i < 0 ? Target::None : Target::Menu, i};
    }
    if (y < hits.tabBottom) {
        // Close boxes come before tabs because layoutChrome puts each box inside its tab's
        // rectangle; in the other order a click on a box would switch tabs.
        if (Hit h = inStrip(hits.closeBoxes, Region::TabStrip, Target::CloseBox, x, y);
            h.target != Target::None) {
            return h;
        }
        if (Hit h = inStrip(hits.tabs, Region::TabStrip, Target::Tab, x, y);
            h.target != Target::None) {
            return h;
        }
        // Tested before the overflow button, so it takes the points where the two overlap in a
        // full strip.
        if (hits.newTab.contains(x, y)) return {Region::TabStrip, Target::NewTab, -1};
        if (hits.overflow.contains(x, y)) return {Region::TabStrip, Target::Overflow, -1};
        return {Region::TabStrip, Target::None, -1};
    }
    const std::pair<const Rect*, Target> below[] = {
        {&hits.viewButton, Target::ViewButton}, {&hits.modeLabel, Target::ModeLabel},
        {&hits.language, Target::Language},     {&hits.newline, Target::Newline},
        {&hits.encoding, Target::Encoding},     {&hits.zoomOut, Target::ZoomOut},
        {&hits.zoomLabel, Target::ZoomLabel},   {&hits.zoomIn, Target::ZoomIn},
    };
    for (const auto& [rect, target] : below) {
        if (rect->contains(x, y)) return {Region::Below, target, -1};
    }
    return {Region::Below, Target::None, -1};
}

Click clickAt(const HitMap& hits, int x, int y, std::optional<std::string_view> activeLanguage) {
    const Hit h = hitTest(hits, x, y);
    auto act = [](ClickAction a, int index = -1) { return Click{a, index, true}; };
    switch (h.target) {
        case Target::None:
            return {ClickAction::None, -1, h.region == Region::TabStrip};
        case Target::Menu:
            return act(ClickAction::OpenMenu, h.index);
        case Target::CloseBox:
            return act(ClickAction::CloseTab, h.index);
        case Target::Tab:
            return act(ClickAction::SwitchTab, h.index);
        case Target::NewTab:
            return act(ClickAction::NewTab);
        case Target::Overflow:
            return act(ClickAction::Overflow);
        case Target::ViewButton:
            // The click is still consumed, though it does nothing.
            if (!activeLanguage) return act(ClickAction::None);
            if (*activeLanguage == "CSV" || *activeLanguage == "TSV") {
                return act(ClickAction::ToggleTable);
            }
            if (*activeLanguage == "Markdown") return act(ClickAction::ToggleVisual);
            // Every other language formats. The languages named here must agree with
            // viewStripTexts, which writes the button's caption.
            return act(ClickAction::Format);
        case Target::ModeLabel:
            return act(ClickAction::ToggleKeys);
        case Target::Language:
            return act(ClickAction::LanguageMenu);
        case Target::Newline:
            return act(ClickAction::NewlineMenu);
        case Target::Encoding:
            return act(ClickAction::EncodingMenu);
        case Target::ZoomOut:
            return act(ClickAction::ZoomOut);
        case Target::ZoomLabel:
            return act(ClickAction::ZoomMenu);
        case Target::ZoomIn:
            return act(ClickAction::ZoomIn);
    }
    return {};
}

std::optional<commands::CommandId> clickCommand(ClickAction action) {
    switch (action) {
        case ClickAction::NewTab:
            return commands::kCmdNew;
        case ClickAction::ToggleTable:
            return commands::kCmdToggleTable;
        case ClickAction::ToggleVisual:
            return commands::kCmdToggleVisual;
        case ClickAction::Format:
            return commands::kCmdFormat;
        case ClickAction::ToggleKeys:
            return commands::kCmdToggleKeys;
        case ClickAction::ZoomOut:
            return commands::kCmdZoomOut;
        case ClickAction::ZoomIn:
            return commands::kCmdZoomIn;
        // What is left does nothing, needs a tab or menu index, or opens a popup, so no plain
        // command stands for it.
        default:
            return std::nullopt;
    }
}

MenuEffect requestMenuAtPoint(StripMenu& s, const HitMap& hits, int x, int y) {
    if (s.open < 0 || y < 0 || y >= hits.menuBottom) return MenuEffect::None;
    const int i = menuAt(hits, x, y);
    // Skipping a label already requested keeps repeated messages from ending the menu again.
    // Moving back to the open label does not withdraw a request: with open 1 and requested 2, a
    // point on label 1 changes nothing.
    if (i < 0 || i == s.open || i == s.requested) return MenuEffect::None;
    s.requested = i;
    s.hot = i;
    return MenuEffect::RepaintAndEndMenu;
}

MenuEffect hoverAt(StripMenu& s, const HitMap& hits, int x, int y) {
    if (s.open >= 0 && y >= 0 && y < hits.menuBottom) return requestMenuAtPoint(s, hits, x, y);
    const int hot = menuAt(hits, x, y);
    // Moves within one label need no repaint.
    if (hot == s.hot) return MenuEffect::None;
    s.hot = hot;
    return MenuEffect::Repaint;
}

bool canOpenMenu(const StripMenu& s, int index) {
    return index >= 0 && index < static_cast<int>(kMenuLabels.size()) && s.open < 0;
}

// A menu's turn runs canOpenMenu, menuOpening, menuClosed, then either the next menu or
// menuLoopEnded. Clearing the request here keeps an older one from ending the new menu.
void menuOpening(StripMenu& s, int index) {
    s.open = index;
    s.hot = index;
    s.requested = -1;
}

int menuClosed(StripMenu& s, bool commandChosen) {
    // Both values are copied before the reset. With open 0 and requested 2 the result is 2, and
    // canOpenMenu accepts it because open is already -1.
    const int closed = s.open, requested = s.requested;
    s.open = -1;
    s.requested = -1;
    // A chosen command wins over a pending request.
    if (commandChosen || requested < 0 || requested == closed) return -1;
    return requested;
}

void menuLoopEnded(StripMenu& s) {
    // menuClosed leaves the highlight alone, so the requested label stays lit between two menus;
    // it goes out only here.
    s.hot = -1;
}

std::vector<commands::PopupItem> overflowMenuItems(std::span<const ChromeTab> tabs, int active) {
    std::vector<commands::PopupItem> items;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        std::string label = tabs[i].title;
        if (tabs[i].dirty) label += "  ●";
        // The id carries just the tab's position, which overflowChoice turns back into an index,
        // so the list of tabs must stay the same while the popup is shown.
        items.push_back({static_cast<commands::CommandId>(kOverflowFirstId + static_cast<int>(i)),
                         std::move(label), static_cast<int>(i) == active});
    }
    return items;
}

std::optional<int> overflowChoice(int id, int tabCount) {
    // With three tabs the ids 5000 to 5002 give 0 to 2, while 5003 gives nothing.
    if (id < kOverflowFirstId || id >= kOverflowFirstId + tabCount) return std::nullopt;
    return id - kOverflowFirstId;
}

}  // namespace tamsor::chrome
