// The key binding editor: stand-in until the binding map can be edited.
#include "shell/keybinding_editor.h"

namespace tamsor::shell {

void KeyBindingEditor::show() {}
bool KeyBindingEditor::filter(MSG&) {
    return false;
}
void KeyBindingEditor::refreshTheme() {}

}  // namespace tamsor::shell
