// The Emacs keyboard mode in the window: the program-wide Emacs record (kill ring, clipboard
// sequence number, incremental search), one text port per document view, and the commands only
// the engine asks for (the find bar as the search's minibuffer, the tab menu). Each tab keeps its
// own emacs::State (Tab::emacs).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_ids.h"
#include "emacs/engine.h"
#include "emacs/key_adapter.h"
#include "shell/richedit_port.h"
#include "shell/services.h"

namespace tamsor::shell {

struct Tab;

class EmacsMode {
public:
    /// The engine of a tab for the key being routed (valid until the next call).
    routing::KeyEngine* engine(Tab& t);
    /// Runs a command only the engine asks for; false for any other command.
    bool command(commands::CommandId id);
    /// A key that went to the find bar's search field while a search or the minibuffer runs
    /// (emacsSearchKey); true when the search or the minibuffer took it.
    bool searchKey(std::string_view stroke);
    /// The prompt of a running minibuffer (goto-line, query-replace) for the footer, or "".
    std::string minibufferPrompt() const;
    /// The search field's text changed (emacsSearchChange).
    void searchFieldChanged();
    /// Ends a running search (the find bar is shown or hidden by other means).
    void endSearch();
    /// resetEmacs: clears the tab's state; the find bar goes when the tab's search ended.
    void reset(Tab& t);

    /// The keyboard macro (recorded and played by key routing).
    emacs::KbdMacro& macro() { return shared_.macro; }
    const emacs::KbdMacro& macro() const { return shared_.macro; }
    /// Plays the macro the engine asked for, each key through `feed`.
    void playMacro(const std::function<void(const emacs::MacroKey&)>& feed);

    /// The text port of a document view, the same object for as long as the view lives.
    RichEditPort& port(HWND view);

    /// What the footer's mode label shows of a tab's state: a pending argument, an active mark.
    static std::optional<int> argument(const Tab* t);
    static bool marked(const Tab* t);

private:
    void beginSearchBar();
    void beginMinibufferBar();
    bool minibufferKey(std::string_view stroke);
    void bufferMenu();

    emacs::Shared shared_;
    ShellServices services_;
    std::map<HWND, std::unique_ptr<RichEditPort>> ports_;
    std::optional<emacs::KeyAdapter> adapter_;
    bool showingSearchBar_ = false;  // findBar's own ending of a search is ours to skip
};

}  // namespace tamsor::shell
