// Language icons: the core's 18 x 18 pixels copied into DIB sections, drawn with GdiAlphaBlend
// (gdi32's own, so msimg32 need not load at start).
#include "shell/language_icons.h"

#include <cstring>

#include "chrome/marks.h"
#include "document/language.h"
#include "shell/failure_log.h"

namespace tamsor::shell {
namespace {

// A top-down 32-bit DIB section holding the pixels, which are already premultiplied (each is
// opaque or all zero).
UniqueBitmap iconBitmap(const chrome::LanguageBitmap& pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = chrome::kIconSize;
    // A negative height makes the rows run from top to bottom, so the first row of the source is
    // the top row of the icon.
    info.bmiHeader.biHeight = -chrome::kIconSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        logLastError("CreateDIBSection (language icon)");
        return UniqueBitmap(bitmap);
    }
    // One copy is enough because 32-bit rows need no padding: 18 x 18 pixels of 4 bytes are 1296
    // bytes. The source must not be larger than the section.
    std::memcpy(bits, pixels.data(), sizeof pixels);
    GdiFlush();
    return UniqueBitmap(bitmap);
}

// The handle is only lent; the table goes on owning the bitmap. Null means that the language has
// no icon.
HBITMAP iconOf(const LanguageIcons& table, std::string_view language) {
    const auto it = table.icons.find(language);
    return it == table.icons.end() ? nullptr : it->second.get();
}

}  // namespace

// A language without an icon, or whose bitmap could not be made, is left out; the other functions
// then do nothing for it.
LanguageIcons initLanguageIcons() {
    LanguageIcons table;
    for (std::string_view name : document::kLanguageNames) {
        const auto pixels = chrome::languageIcon(name);
        if (!pixels) continue;
        if (UniqueBitmap bitmap = iconBitmap(*pixels)) {
            table.icons.emplace(std::string(name), std::move(bitmap));
        }
    }
    return table;
}

void closeLanguageIcons(LanguageIcons& table) {
    table.icons.clear();
}

// The menu refers to the bitmap without owning it, so the table must keep its icons for as long as
// the menu shows them.
void setLanguageMenuIcon(const LanguageIcons& table, HMENU menu, UINT position,
                         std::string_view language) {
    HBITMAP icon = iconOf(table, language);
    if (!icon || !menu) return;
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_BITMAP;
    item.hbmpItem = icon;
    if (!SetMenuItemInfoW(menu, position, TRUE, &item)) logLastError("SetMenuItemInfoW (icon)");
}

void drawLanguageIcon(const LanguageIcons& table, HDC dc, std::string_view language, int x, int y) {
    HBITMAP icon = iconOf(table, language);
    if (!icon) return;
    HDC source = CreateCompatibleDC(dc);
    if (!source) {
        logLastError("CreateCompatibleDC (language icon)");
        return;
    }
    // The former bitmap is put back before the DC is deleted, since a bitmap can be selected into
    // only one DC at a time.
    HGDIOBJ old = SelectObject(source, icon);
    // With constant alpha 255 only the pixels' own alpha counts: an opaque pixel replaces the
    // target, an all-zero one leaves it unchanged.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, x, y, chrome::kIconSize, chrome::kIconSize, source, 0, 0, chrome::kIconSize,
                  chrome::kIconSize, blend);
    SelectObject(source, old);
    DeleteDC(source);
}

}  // namespace tamsor::shell
