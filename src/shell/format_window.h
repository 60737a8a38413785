// The format window ("TamsorFormatWindow"): a JSON or XML document, or one record of a JSONL
// document, edited in formatted form in a top-level window of its own and applied back to the
// tab's source view as one undoable step. At most one is open; it is not modal.
//
// The window belongs to the tab it was opened for. When that tab closes, the window stays open
// with its text (so nothing typed there is lost and it can still be copied), but it is cut off
// from the tab: applying and moving between records are refused with a message, and the buttons
// for them are disabled. Applying can never reach a closed tab or another tab.
#pragma once

#include <windows.h>

#include <string>

namespace tamsor::shell {

struct Tab;

class FormatWindow {
public:
    /// What the failure guard calls this window in the error log.
    static constexpr char kGuardName[] = "formatWndProc";
    /// The format command (`formatCurrent`): leaves table mode first, then opens the window
    /// for the active tab.
    void formatCurrent();
    /// Opens the window for a tab (`showFormatEditor`); when one is open, brings it to the front.
    void show(Tab& t);
    /// Applies the edited text to the tab (`applyFormatted`): JSON and XML closes the window,
    /// a JSONL record keeps it open. False when nothing was applied.
    bool apply();
    /// Closes the window without applying.
    void close();
    /// Moves to the previous (-1) or next (+1) non-blank JSONL record (`moveJSONL`).
    void moveRecord(int direction);
    /// The tab is closing: the window no longer applies anywhere.
    void forgetTab(const Tab& t);

    HWND window() const { return hwnd_; }
    /// The window's edit control, or none while it is closed.
    HWND editor() const { return editor_; }

    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    bool registerClass();
    void layout();       // fmtLayout
    void updateTitle();  // updateFormatTitle
    /// The source view's text with LF breaks.
    std::string sourceText() const;

    HWND hwnd_ = nullptr;
    HWND editor_ = nullptr;
    HWND applyButton_ = nullptr;
    HWND closeButton_ = nullptr;
    HWND previousButton_ = nullptr;
    HWND nextButton_ = nullptr;
    Tab* tab_ = nullptr;
    std::string language_;
    long long record_ = 0;
    bool registered_ = false;
};

}  // namespace tamsor::shell
