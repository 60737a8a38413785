// The tab menu of switch-buffer and list-buffers: what the shell shows, and what a choice means.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/command_ids.h"

namespace tamsor::emacs {

struct MenuItem {
    std::string label;           ///< the title with every "&" doubled, so that it shows literally
    commands::CommandId id = 0;  ///< 1 + the tab's index
    bool checked = false;        ///< the tab the menu was opened for
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

/// One item per open tab, in tab order (emacsBufferMenu).
std::vector<MenuItem> BufferMenu(const std::vector<std::string>& titles, std::size_t current);

/// The tab index a chosen item stands for; nothing for a dismissed menu (0) or an id past the
/// tab count (a tab closed while the menu was open).
std::optional<std::size_t> BufferMenuChoice(commands::CommandId chosen, std::size_t tabCount);

}  // namespace tamsor::emacs
