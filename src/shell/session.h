// Picking up where the user left off: the session file beside the executable (the tabs with a
// path, their places and views, the active tab, the recent files), its restoring at start, the
// 最近使ったファイル submenu and reopening closed tabs. The file's text and the rules are
// app/session.h's; this feature reads the views and puts the places back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/session.h"

namespace tamsor::shell {

struct Tab;

class SessionKeeper {
public:
    /// At start, before any window: reads the session file beside the executable. A broken file
    /// is renamed with ".broken" and reported once the window shows (`restore`); one that is
    /// there but cannot be read (another program holds it) is left alone, and this run writes
    /// no session over it.
    void load(const std::string& folder);
    /// After the recovery window: reopens the last session's tabs when the start had no file
    /// arguments and the setting allows it. With arguments the saved tabs are kept as they were.
    /// `startNote` (what the start found wrong with the settings and key-binding files) leads
    /// the footer's note.
    void restore(bool hadArguments, const std::string& startNote);
    /// Something the session keeps changed (a tab opened, closed or switched, a view toggled):
    /// the file is written within a second, at most once a second.
    void changed();
    /// Writes the file now (at exit, before the tabs go).
    void writeNow();
    /// A file was opened or saved: it heads the recent list.
    void noteRecent(const std::string& path);
    /// A tab is about to close at `index`: a tab with a path can be reopened later.
    void tabClosing(const Tab& t, int index);
    /// A tab restored from the session is shown for the first time (it is active and laid out):
    /// its file is read with its encoding, view and place. A file that cannot be read any more
    /// closes its tab right after, named in the footer.
    void bringIn(Tab& t);
    /// Closes the restored tabs found unreadable when first shown.
    void closeUnreadable();
    /// Reopens the last closed tab at its place (Ctrl+Shift+T, the menu, a bindable command).
    void reopenClosed();
    /// Fills the 最近使ったファイル submenu of the ファイル menu, which is about to open.
    void fillRecentMenu(HMENU fileMenu);
    /// The size and the drawing of a missing recent file's item (grey, still a command):
    /// WM_MEASUREITEM and WM_DRAWITEM of the main window; true when the item was one of them.
    bool measureItem(MEASUREITEMSTRUCT& m) const;
    bool drawItem(const DRAWITEMSTRUCT& d) const;
    /// Opens recent file `index` (newest first); a file that is gone leaves the list with a
    /// message.
    void openRecent(int index);
    /// The 表示 menu item: restoring at start on or off (saved in the settings file).
    void toggleRestore();
    /// The check mark of that item, set each time the 表示 menu opens.
    void markMenu(HMENU viewMenu) const;
    /// What the footer says about the start (the files that could not be reopened), until the
    /// user changes tabs.
    const std::string& footerNote() const { return note_; }

    /// The timer that writes the file (a callback timer of the main window).
    static void CALLBACK onTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
    /// The timer that closes unreadable restored tabs, once the switch that found them is over.
    static void CALLBACK onUnreadable(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

private:
    app::SessionTab capture(const Tab& t) const;
    /// Opens one saved tab with its view and place; false when its file cannot be read.
    bool reopen(const app::SessionTab& saved);
    /// The saved view (visual) and place of a tab whose file was just read.
    void showSaved(Tab& t, const app::SessionTab& saved, bool unchanged);
    void putPlace(Tab& t, const app::SessionTab& saved, bool unchanged);
    void write();

    std::string path_;
    app::Session loaded_;
    std::vector<std::string> recent_;
    app::ClosedTabs closed_;
    std::string brokenMessage_;
    /// The file was there at start and could not be read: it is never written this run.
    bool unreadable_ = false;
    std::string note_;
    /// Off while the session is being restored, and for good when the start had file arguments
    /// (the saved tabs are then written back as they were).
    bool keepTabs_ = true;
    bool restoring_ = false;
    /// Nothing is written before the start has restored (or declined to restore) the session.
    bool started_ = false;
    /// The tab that was active when the footer's note was set: the note goes with a switch.
    const Tab* noteTab_ = nullptr;
    bool timerRunning_ = false;
};

}  // namespace tamsor::shell
