// Files changed by other programs while they are open: remembered at every open and save,
// checked before a save and whenever the editor is activated.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tamsor::shell {

struct Tab;

class DiskWatch {
public:
    /// Takes the stamp of the tab's file as it is now (after opening or saving it).
    void remember(Tab& t);
    /// Before saving the tab into its own file: true to go ahead. When another program changed
    /// the file since it was read or saved, asks whether to overwrite it (default: no).
    bool confirmSave(Tab& t);
    /// WM_ACTIVATEAPP: the check runs shortly after, outside the activation.
    void activated(HWND mainWindow, bool active);
    /// Compares every open file with the disk: an unmodified document is reloaded quietly, a
    /// modified one asks whether to reload (losing the edits) or keep the edits.
    void check();

private:
    bool checking_ = false;
};

/// The clock the stamps are compared with: nanoseconds since 1970-01-01 UTC.
std::int64_t clockNow();

}  // namespace tamsor::shell
