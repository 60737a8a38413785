// The key binding editor: a top-level window of its own class ("TamsorKeybindings") that lists
// the bindable commands of one scope with their keys, records a new sequence of up to four
// strokes, applies it, unbinds a command or restores its default. Every change is saved at
// once to the key-binding file and handed to key routing for the very next key. What can be
// said without a window (rows, texts, recording, the apply flow, the layout) is
// keybind/editor_model.h.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "keybind/editor_model.h"
#include "keybind/map.h"
#include "shell/handles.h"
#include "shell/workspace.h"

namespace tamsor::shell {

class KeyBindingEditor : public WorkspaceListener {
public:
    /// What the failure guard calls this window in the error log.
    static constexpr char kGuardName[] = "Keybindings";
    // What it hears of the workspace.
    void themeChanged() override;
    void fontsChanged() override;

    /// Opens the window, or brings the open one to the front.
    void showKeybindings();
    /// Offered every message of the loop first; true when the editor dealt with it fully (a
    /// key recorded as a binding, or any keyboard message of the editor's own controls, which
    /// never reach key routing).
    bool keybindingWindowMessage(MSG& msg);
    /// Takes the colours of the current theme (nothing while the window is closed).
    void kbRefreshTheme();

    /// The window procedure's work, under the failure guard (guardedObjectProc).
    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp);

    // Control identifiers; the scope buttons are kScopeButton plus the scope's index.
    static constexpr int kScopeButton = 9440;
    static constexpr int kList = 9451;
    static constexpr int kKeyField = 9452;
    static constexpr int kRecord = 9453;
    static constexpr int kApply = 9454;
    static constexpr int kUnbind = 9455;
    static constexpr int kDefault = 9456;

private:
    bool registerClass();
    void createControls();
    /// Refills the list for the selected scope and selects `index` (0 when none).
    void kbPopulate(std::optional<int> index);
    void kbSelect();
    void kbStartRecord();
    void kbEndRecord();
    /// Applies the sequence text to the selected row (saving it at once).
    void kbUpdate(std::string_view text);
    /// The selected row's command, or none.
    const keybind::Command* kbRow() const;
    void kbLayout();
    void command(int id, int code);
    void drawButton(const DRAWITEMSTRUCT& item);
    /// Records a key-down while recording (the key field or record button has it).
    void recordKey(const MSG& msg);
    void onDestroy();
    int dpi() const;

    HWND hwnd_ = nullptr;
    std::array<HWND, 4> scopeButtons_{};
    HWND list_ = nullptr;
    HWND detail_ = nullptr;
    HWND key_ = nullptr;
    HWND record_ = nullptr;
    HWND apply_ = nullptr;
    HWND unbind_ = nullptr;
    HWND default_ = nullptr;
    HWND status_ = nullptr;
    int scope_ = 0;
    std::vector<const keybind::Command*> rows_;
    keybind::editor::Recorder recorder_;
    UniqueBrush brush_;
    UniqueFont font_;
    bool registered_ = false;
};

}  // namespace tamsor::shell
