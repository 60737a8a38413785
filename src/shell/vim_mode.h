// The Vim mode in the shell: each tab's Vim state over a port of its document view, the
// program's one register, and the engine key routing talks to while the keyboard mode is Vim.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

#include "routing/key_engine.h"
#include "shell/richedit_port.h"
#include "shell/services.h"
#include "shell/tab.h"
#include "vim/engine.h"
#include "vim/key_engine.h"

namespace tamsor::shell {

class VimMode {
public:
    /// The engine for a key in the tab's document view (valid until the next call).
    routing::KeyEngine* engine(Tab& t);
    /// resetVim: back to normal mode, a visual selection collapsed to its head.
    void reset(Tab& t);
    /// The tab's mode name ("normal", "insert", …).
    static std::string_view modeName(const Tab& t);
    /// The tab's state and the port of its document view, made when missing.
    VimTab& of(Tab& t);
    /// The control's text was replaced wholesale: the snapshot is rebuilt on the next read.
    static void textReplaced(Tab& t);

private:
    vim::Register reg_;
    ShellServices services_;
    std::optional<vim::KeyEngine> engine_;
};

}  // namespace tamsor::shell
