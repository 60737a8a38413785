// The window-system side of the key bindings: naming key presses with the keyboard layout,
// and where and how the key-binding file is written.
#include "shell/keybind_windows.h"

#include <windows.h>

#include <string>

#include "document/document.h"
#include "keybind/notation.h"
#include "platform/platform.h"
#include "shell/winapi.h"

namespace tamsor::shell {

std::string bindingStrokeName(unsigned vk, bool ctrl, bool shift, bool alt) {
    const bool rightAltDown = ctrl && alt && keyDown(VK_RMENU);
    std::u16string chars;
    if (!rightAltDown && keybind::KeyUsesLayout(vk)) {
        // Only Shift goes into the state, so that Ctrl with the 1 key still yields "1".
        BYTE state[256] = {};
        if (shift) state[VK_SHIFT] = 0x80;
        HKL layout = GetKeyboardLayout(0);
        const UINT scan = MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout);
        wchar_t buffer[8] = {};
        // Flag 4: leave the keyboard state alone, so a dead key is not consumed here.
        const int n = ToUnicodeEx(vk, scan, state, buffer, 8, 4, layout);
        if (n >= 1 && n <= 8) {
            for (int i = 0; i < n; ++i) chars.push_back(static_cast<char16_t>(buffer[i]));
        }
    }
    return keybind::StrokeForKey(vk, ctrl, shift, alt, rightAltDown, chars);
}

std::string bindingPath() {
    return platform::ExecutableDir() + "\\tamsor-keybindings.json";
}

Status writeBindingFile(const std::string& path, const std::string& bytes) {
    document::Document record;
    record.Text = bytes;
    record.Encoding = document::Encoding::UTF8;
    record.Newline.clear();
    return record.Save(path, nullptr);
}

}  // namespace tamsor::shell
