// Command dispatch: the file commands; the menus' other commands join this table with them.
#include "shell/commands.h"

#include "shell/app_state.h"
#include "shell/tabs.h"

namespace tamsor::shell {

void appCommand(std::uint16_t id) {
    switch (id) {
        case kCmdNew: newTab("", ""); break;
        case kCmdOpen: {
            const std::string path = chooseFile(false, "");
            if (!path.empty()) openPath(path);
            break;
        }
        case kCmdSave: saveCurrent(false); break;
        case kCmdSaveAs: saveCurrent(true); break;
        case kCmdCloseTab: closeTab(app.active); break;
        case kCmdExit: PostMessageW(app.hwnd, WM_CLOSE, 0, 0); break;
        default: break;
    }
}

}  // namespace tamsor::shell
