// The key binding editor: stand-in until the binding map can be edited. Opening it already
// reports a binding file that could not be used.
#include "shell/keybinding_editor.h"

#include "app/titles.h"
#include "shell/app_state.h"
#include "shell/winapi.h"

namespace tamsor::shell {

void KeyBindingEditor::show() {
    const Status& load = theApp.keys.bindingLoadStatus();
    if (!theApp.keys.bindingMap()) {
        std::string text = "キー割り当てを読み込めませんでした。";
        if (!load.ok()) text += "\n" + load.error().message();
        mbox(theApp.hwnd, text, app::kAppName, MB_ICONERROR);
        return;
    }
    if (!load.ok()) {
        mbox(theApp.hwnd,
             "保存済みのキー割り当てを読み込めなかったため、既定の割り当てを表示しています。\n" +
                 load.error().message(),
             app::kAppName, MB_ICONWARNING);
    }
}
bool KeyBindingEditor::filter(MSG&) {
    return false;
}
void KeyBindingEditor::refreshTheme() {}

}  // namespace tamsor::shell
