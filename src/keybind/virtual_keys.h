// The Windows virtual-key numbers the core names keys by. The core does not include the Win32
// headers, so these are the one place where the numbers are written; the shell's VK_ constants
// have the same values.
#pragma once

#include <array>
#include <string_view>

namespace tamsor::keybind {

inline constexpr int kVkBackspace = 0x08;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkEnter = 0x0D;
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;  ///< Alt
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkPageUp = 0x21;
inline constexpr int kVkPageDown = 0x22;
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVk0 = 0x30;  ///< the digits are their characters, '0' to '9'
inline constexpr int kVkA = 0x41;  ///< the letters are their upper-case characters
inline constexpr int kVkZ = 0x5A;
inline constexpr int kVkNumpad0 = 0x60;
inline constexpr int kVkAdd = 0x6B;
inline constexpr int kVkSubtract = 0x6D;
inline constexpr int kVkDivide = 0x6F;
inline constexpr int kVkF1 = 0x70;  ///< F1 to F24 follow one another
inline constexpr int kVkF3 = 0x72;
inline constexpr int kVkF6 = 0x75;
inline constexpr int kVkF24 = 0x87;
// The keys whose character depends on the layout; the names are the US layout's.
inline constexpr int kVkOem1 = 0xBA;  ///< ; :
inline constexpr int kVkOemPlus = 0xBB;
inline constexpr int kVkOemComma = 0xBC;
inline constexpr int kVkOemMinus = 0xBD;
inline constexpr int kVkOemPeriod = 0xBE;
inline constexpr int kVkOem2 = 0xBF;  ///< / ?
inline constexpr int kVkOem3 = 0xC0;  ///< ` ~
inline constexpr int kVkOem4 = 0xDB;  ///< [ {
inline constexpr int kVkOem5 = 0xDC;  ///< \ |
inline constexpr int kVkOem6 = 0xDD;  ///< ] }
inline constexpr int kVkOem7 = 0xDE;  ///< ' "
inline constexpr int kVkOem102 = 0xE2;

/// A key the binding notation names by a word.
struct NamedKey {
    int vk;
    std::string_view name;
};

/// The keys the binding notation names by a word, with their virtual keys.
inline constexpr std::array<NamedKey, 15> kNamedKeys = {{
    {kVkEscape, "Esc"},
    {kVkBackspace, "Backspace"},
    {kVkTab, "Tab"},
    {kVkEnter, "Enter"},
    {kVkSpace, "Space"},
    {kVkLeft, "Left"},
    {kVkRight, "Right"},
    {kVkUp, "Up"},
    {kVkDown, "Down"},
    {kVkHome, "Home"},
    {kVkEnd, "End"},
    {kVkPageUp, "PageUp"},
    {kVkPageDown, "PageDown"},
    {kVkDelete, "Delete"},
    {kVkInsert, "Insert"},
}};

}  // namespace tamsor::keybind
