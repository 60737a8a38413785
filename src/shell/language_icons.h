// The language icons as Windows bitmaps: one 32-bit DIB section per language with a mark, drawn
// on the footer's language button and set beside the items of the language menu.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>

#include "shell/handles.h"

namespace tamsor::shell {

using UniqueBitmap = UniqueHandle<HBITMAP, detail::deleteGdiObject>;

/// From language name to its icon; languages without a mark have none.
struct LanguageIcons {
    std::map<std::string, UniqueBitmap, std::less<>> icons;
};

/// Creates the icon of every language of the language list that has a mark. A bitmap that
/// cannot be created is logged and left out: that language is then drawn without its icon.
LanguageIcons initLanguageIcons();
/// Deletes every icon.
void closeLanguageIcons(LanguageIcons& table);
/// Puts the language's icon beside item `position` of `menu`; nothing without an icon.
void setLanguageMenuIcon(const LanguageIcons& table, HMENU menu, UINT position,
                         std::string_view language);
/// Draws the language's icon with its top-left corner at (x, y); nothing without an icon.
void drawLanguageIcon(const LanguageIcons& table, HDC dc, std::string_view language, int x, int y);

}  // namespace tamsor::shell
