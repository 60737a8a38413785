// The tab menu of switch-buffer and list-buffers.
#include "emacs/buffer_menu.h"

namespace tamsor::emacs {

// Builds the tab menu and turns a chosen id back into a tab index. Ids start at 1 so that 0 can
// mean a dismissed menu: with three tabs the ids are 1 to 3, id 3 gives index 2, and id 4 gives
// nothing.
std::vector<MenuItem> BufferMenu(const std::vector<std::string>& titles, std::size_t current) {
    std::vector<MenuItem> items;
    items.reserve(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        MenuItem item;
        for (const char c : titles[i]) {
            item.label.push_back(c);
            if (c == '&') item.label.push_back('&');
        }
        item.id = static_cast<commands::CommandId>(i + 1);
        item.checked = i == current;
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::size_t> BufferMenuChoice(commands::CommandId chosen, std::size_t tabCount) {
    if (chosen == 0 || chosen > tabCount) return std::nullopt;
    return static_cast<std::size_t>(chosen - 1);
}

}  // namespace tamsor::emacs
