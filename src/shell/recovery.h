// Recovery copies of unsaved documents, in a folder beside the executable, and the window that
// offers them again at the next start.
//
// Beside each copy ("<digest>.txt") lies its metadata ("<digest>.meta": the document's path,
// title, encoding, line breaks, the time of the copy and the instance id of the editor that
// wrote it). A running editor holds "<instance id>.lock" in the folder; copies whose editor
// holds its lock are not offered to another editor started beside it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/recovery.h"
#include "platform/platform.h"

namespace tamsor::shell {

struct Tab;

class Recovery {
public:
    /// Takes this editor's instance id and its lock in the recovery folder (without the lock,
    /// copies still get written; another editor may then offer them while this one runs).
    void start();
    /// Writes the tab's copy and metadata when its document is dirty (errors are ignored).
    void write(Tab& t);
    /// Removes the copy filed under this path and title, and its metadata.
    void remove(std::string_view path, std::string_view title);
    /// Removes a copy by its file name, and its metadata.
    void removeCopy(std::string_view copyName);
    /// The full path of the copy for this path and title.
    std::string copyPath(std::string_view path, std::string_view title) const;

    /// At start: when copies of editors no longer running exist, shows the window that lists
    /// them and lets the user open, discard or keep them; returns when it is closed.
    void offer();

    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    std::string folder() const;
    void fillList();
    std::vector<std::size_t> chosen() const;
    void openChosen();
    void discardChosen();
    void layoutWindow();

    std::string owner_;
    std::optional<platform::FileLock> lock_;
    // The offer window while it is shown.
    HWND hwnd_ = nullptr;
    HWND label_ = nullptr;
    HWND list_ = nullptr;
    HWND buttons_[3] = {};
    HFONT font_ = nullptr;
    std::vector<app::RecoveryOffer> offers_;
    bool done_ = false;
};

/// Writes the tab's recovery copy (see Recovery::write).
void writeRecovery(Tab& t);
/// Removes the copy filed under this path and title (errors are ignored).
void removeRecovery(std::string_view path, std::string_view title);

}  // namespace tamsor::shell
