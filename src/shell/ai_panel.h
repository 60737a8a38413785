// The local AI panel: a top-level window of its own class ("TamsorAIWindow"), owned by the main
// window, whose procedure forwards to this object. The user names a command-line tool, writes a
// prompt and runs the tool on the active document; its answer can be inserted at the caret or
// opened in a new tab. The run itself (the worker, its lock and run number) is the core's
// ai::RunRecord; the process goes through platform::RunChild.
#pragma once

#include <windows.h>

#include <memory>

#include "ai/run.h"
#include "shell/handles.h"
#include "shell/workspace.h"

namespace tamsor::shell {

class AIPanel : public WorkspaceListener {
public:
    /// What the failure guard calls this window in the error log.
    static constexpr char kGuardName[] = "AI window";
    // What it hears of the workspace.
    void themeChanged() override;
    void fontsChanged() override;

    /// What a window is to the panel, for key routing.
    enum class Part { None, InputField, OtherControl };

    /// Opens the panel, or brings the open one back to the front (`showAI`).
    void show();
    /// The editor font changed: the three text boxes take it.
    void setEditorFont(HFONT font);
    /// Takes the colours of the current theme (`aiRefreshTheme`).
    void refreshTheme();
    /// Starts a run of the command box's tool (`aiExecute`): the run button and Ctrl+Enter.
    void execute();
    /// Asks the current run to end (`aiStopExecution`): the stop button and closing.
    void stopExecution();

    bool open() const { return window_ != nullptr; }
    /// The command and prompt boxes are input fields; the result box and the buttons are other
    /// controls; anything else is none of the panel's.
    Part partOf(HWND w) const;

    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

private:
    void createControls();
    /// Run enabled without a run, stop with one; the panel repainted (`aiUpdateControls`).
    void updateControls();
    /// The controls placed by the client size (`aiLayout`).
    void layout();
    /// The bands, labels and status line through one off-screen bitmap (`aiPaint`).
    void paint(HDC dc);
    /// An owner-drawn button in its role colours; false for other items (`aiDrawButton`).
    bool drawButton(const DRAWITEMSTRUCT& item);
    void insertResult();
    void openResult();
    void runEnded();
    void destroyed();

    std::shared_ptr<ai::RunRecord> runs_ = std::make_shared<ai::RunRecord>();
    HWND window_ = nullptr;
    HWND commandEdit_ = nullptr;
    HWND promptEdit_ = nullptr;
    HWND resultEdit_ = nullptr;
    HWND runButton_ = nullptr;
    HWND stopButton_ = nullptr;
    HWND insertButton_ = nullptr;
    HWND newTabButton_ = nullptr;
    UniqueFont titleFont_;
    UniqueFont labelFont_;
    UniqueBrush backgroundBrush_;
};

}  // namespace tamsor::shell
