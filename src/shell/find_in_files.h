// Find in files ("TamsorFindInFilesWindow"): a small top-level window with the search text, the
// folder, the file name patterns, subfolders and the find bar's three options, a progress line
// and a cancel button. The walk and the search run on a worker thread (find::SearchFolder); the
// worker posts its progress and its end to the window, which puts the results into the
// "検索結果" tab. Enter or a double click on a hit line of that tab opens the file (or switches to
// its tab) with the match selected. At most one window and one results tab.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "find/files.h"
#include "find/matcher.h"
#include "shell/handles.h"
#include "shell/workspace.h"

namespace tamsor::shell {

struct Tab;

class FindInFiles : public WorkspaceListener {
public:
    FindInFiles() = default;
    FindInFiles(const FindInFiles&) = delete;
    FindInFiles& operator=(const FindInFiles&) = delete;
    /// A search still running is cancelled and waited for.
    ~FindInFiles();

    /// The command (menu 編集, Ctrl+Shift+F in the Windows mode): opens the window, or brings it
    /// to the front, with the focus in the search field.
    void show();
    /// Starts the search with the window's fields; refused (with the reason in the progress
    /// line) while one runs, for an empty text, a folder that does not exist or a bad pattern.
    void start();
    /// Asks the running search to stop; it ends after the file it is reading.
    void cancel();
    /// The message loop's hook: keys of the window (Enter starts, Esc cancels or closes, Tab
    /// moves between fields), and Enter or a double click on a hit line of the results tab.
    /// True when the message was handled.
    bool windowMessage(MSG& msg);
    /// The tab is closing: it is no longer the results tab.
    void forgetTab(const Tab& t);

    /// The window takes the chrome's colours of the new theme.
    void themeChanged() override;

    HWND window() const { return hwnd_; }
    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    bool registerClass();
    void create();
    void layout();
    void setRunning(bool running);
    /// The worker ended: its results into the results tab.
    void finished();
    void showResults(const std::string& text);
    /// Opens the hit named by the results tab's line at its caret; false for another line.
    bool openHitAtCaret();
    void browse();
    void stopWorker();
    /// The background brush, the title bar and the check boxes in the current theme.
    void refreshTheme();

    HWND hwnd_ = nullptr;
    HWND searchEdit_ = nullptr;
    HWND folderEdit_ = nullptr;
    HWND patternsEdit_ = nullptr;
    HWND subfoldersCheck_ = nullptr;
    HWND optionChecks_[3] = {nullptr, nullptr, nullptr};
    HWND progressLabel_ = nullptr;
    HWND startButton_ = nullptr;
    HWND cancelButton_ = nullptr;
    HWND browseButton_ = nullptr;
    HWND labels_[3] = {nullptr, nullptr, nullptr};
    bool registered_ = false;
    UniqueBrush brush_;  ///< the window's background in the current theme

    // The search in progress (or the last one): what was asked, and the worker's state.
    find::FolderQuery query_;
    std::string searchText_;
    std::u16string needle_;
    find::Options options_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    std::mutex resultMutex_;
    std::unique_ptr<find::FolderResult> result_;  // set by the worker under resultMutex_

    // The results tab and the search that filled it (to select a hit's match).
    const Tab* resultsTab_ = nullptr;
    std::u16string resultsNeedle_;
    find::Options resultsOptions_;
};

}  // namespace tamsor::shell
