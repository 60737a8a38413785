// The Vim mode's tab states, register and engine.
#include "shell/vim_mode.h"

#include "shell/app_state.h"

namespace tamsor::shell {

VimTab& VimMode::of(Tab& t) {
    HWND view = t.documentView();
    if (!t.vim.port || t.vim.port->window() != view) {
        // Another view: its text is another text, and the old state does not apply.
        t.vim.state = vim::VimState{};
        t.vim.port = std::make_unique<RichEditPort>(view);
    }
    return t.vim;
}

routing::KeyEngine* VimMode::engine(Tab& t) {
    VimTab& v = of(t);
    engine_.emplace(v.state,
                    vim::Context{*v.port, services_, reg_, static_cast<int>(theApp.tabs.size()),
                                 theApp.keys.bindingMap()});
    return &*engine_;
}

void VimMode::reset(Tab& t) {
    if (t.vim.port && t.vim.port->window() == t.documentView()) {
        vim::resetVim(t.vim.state, *t.vim.port);
    } else {
        t.vim.state = vim::VimState{};
    }
}

std::string_view VimMode::modeName(const Tab& t) {
    return vim::ModeName(t.vim.state.mode);
}

void VimMode::textReplaced(Tab& t) {
    t.vim.state.text.reset();
    t.vim.state.typing.reset();
}

}  // namespace tamsor::shell
