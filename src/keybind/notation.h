// Key notation: the canonical text of key strokes and sequences ("Ctrl+X Ctrl+S").
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tamsor::keybind {

/// The most strokes one sequence may hold.
inline constexpr int kMaxStrokes = 4;

/// Turns written text (a table default, a value of the binding file, what the user typed in
/// the binding editor) into the canonical sequence, or fails with a Japanese message. Blank
/// text is the empty sequence and no error.
Result<std::string> Sequence(std::string_view written);

/// The canonical text of one stroke: "Ctrl+", "Alt+", "Shift+" as flagged, then the name as
/// given. Checks nothing; callers pass canonical key names.
std::string Stroke(std::string_view name, bool ctrl, bool shift, bool alt);

/// What a stroke types.
struct Typed {
    std::string text;
    bool types = false;
};

/// The character that a canonical stroke types: "A" types "a", "Shift+A" types "A", "Space"
/// a blank; strokes with Ctrl or Alt, named keys and function keys type nothing.
Typed Literal(std::string_view stroke);

/// Virtual-key codes of the keys whose name depends on the keyboard layout (top-row digits,
/// number pad, OEM punctuation): for these the shell asks the layout which characters the key
/// produces before calling StrokeForKey.
bool KeyUsesLayout(unsigned vk);

/// Names a physical key press in the notation, the platform-free part of the shell's
/// bindingStrokeName. `rightAltDown` is the state of the right Alt key; `layoutChars` holds the
/// UTF-16 units that the layout produced for the key with only Shift applied (empty when it
/// produced none, and for keys where KeyUsesLayout is false). Gives the empty text for a press
/// that has no name (AltGr typing, modifier keys, media keys, dead keys...).
std::string StrokeForKey(unsigned vk, bool ctrl, bool shift, bool alt, bool rightAltDown,
                         std::u16string_view layoutChars);

}  // namespace tamsor::keybind
