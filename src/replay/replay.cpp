// The list of modes the replay knows, and cases made from the command line.
#include "replay/replay.h"

#include <sstream>

#include "keybind/notation.h"
#include "port/marked.h"
#include "replay/runners.h"

namespace tamsor::replay {

namespace {

struct Mode {
    const char* name;
    std::unique_ptr<Runner> (*make)();
};

// A new mode is one line here and one runner file.
constexpr Mode kModes[] = {
    {"emacs", &MakeEmacsRunner},
    {"vim", &MakeVimRunner},
};

}  // namespace

std::unique_ptr<Runner> RunnerFor(std::string_view mode) {
    for (const Mode& m : kModes) {
        if (mode == m.name) return m.make();
    }
    return nullptr;
}

std::vector<std::string> Modes() {
    std::vector<std::string> out;
    for (const Mode& m : kModes) out.emplace_back(m.name);
    return out;
}

Result<port::EditingCase> AdHocCase(std::string_view marked, std::string_view keys) {
    port::EditingCase c;
    c.name = "--text";
    auto before = port::ParseMarked(marked);
    if (!before) return before.error();
    c.before = before.value();
    c.after = c.before;
    std::istringstream words{std::string(keys)};
    for (std::string word; words >> word;) {
        auto stroke = keybind::Sequence(word);
        if (!stroke) return stroke.error();
        c.keys.push_back(stroke.value());
    }
    return c;
}

}  // namespace tamsor::replay
