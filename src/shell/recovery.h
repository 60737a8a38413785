// Recovery copies of unsaved documents, in a folder beside the executable, and the window that
// offers them again at the next start.
//
// Each tab of a running editor writes its own copy, named by the digest of the editor's instance
// id and the tab's number. Beside each copy ("<digest>.txt") lies its metadata ("<digest>.meta":
// the document's path, title, encoding, line breaks, the time of the copy and the instance id of
// the editor that wrote it). A running editor holds "<instance id>.lock" in the folder; copies
// whose editor holds its lock are not offered to another editor started beside it.
#pragma once

#include <windows.h>

#include <cstdint>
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
    /// What the failure guard calls this window in the error log.
    static constexpr char kGuardName[] = "recovery window";
    /// Takes this editor's instance id (its lock in the recovery folder comes with the first
    /// copy it writes).
    void start();
    /// Writes the tab's copy and metadata when its document is dirty; true when the copy was
    /// written. Each tab of each editor has a copy of its own (named from the instance id and
    /// the tab's number), so no copy ever replaces another editor's or one kept from before.
    bool write(Tab& t);
    /// Removes the tab's own copy and the kept copy it was opened from, with their metadata
    /// (after a save, or when the user chose not to save).
    void removeTabCopies(Tab& t);
    /// Removes a copy by its file name, and its metadata.
    void removeCopy(std::string_view copyName);

    /// At start: when copies of editors no longer running exist, shows the window that lists
    /// them and lets the user open, discard or keep them; returns when it is closed.
    void offer();

    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    std::string folder() const;
    bool prepare();
    void fillList();
    std::vector<std::size_t> chosen() const;
    void drawButton(const DRAWITEMSTRUCT& item) const;
    static LRESULT CALLBACK listProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR data);
    void openChosen();
    void discardChosen();
    void layoutWindow();

    std::string owner_;
    std::uint64_t tabsNamed_ = 0;
    std::optional<platform::FileLock> lock_;
    // The offer window while it is shown.
    HWND hwnd_ = nullptr;
    HWND label_ = nullptr;
    HWND list_ = nullptr;
    HWND buttons_[3] = {};
    HFONT font_ = nullptr;
    HWND focus_ = nullptr;    ///< the child that had the keyboard focus when last deactivated
    HBRUSH brush_ = nullptr;  ///< the window background in the theme's colour
    std::vector<app::RecoveryOffer> offers_;
    /// Whether each offer is ticked, kept when the list is filled again.
    std::vector<bool> ticked_;
    bool done_ = false;
};

/// Writes the tab's recovery copy (see Recovery::write).
void writeRecovery(Tab& t);
/// Removes the tab's recovery copies (see Recovery::removeTabCopies; errors are ignored).
void removeRecovery(Tab& t);

}  // namespace tamsor::shell
