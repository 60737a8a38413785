// One Vim editor without a window: the in-memory port, the tab's state, the program's register,
// and every key through the real routing (the decision, the held keys with the binding map, the
// engine) with the control standing in for what it types. The vim replay runner and the engine
// tests drive it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "commands/command_ids.h"
#include "port/memory_port.h"
#include "replay/recording_services.h"
#include "routing/held_keys.h"
#include "vim/engine.h"

namespace tamsor::replay {

/// Time that moves only when told (no key sequence expires during a replay).
class ManualClock final : public routing::Clock {
public:
    std::uint64_t NowMs() const override { return now; }
    std::uint64_t now = 0;
};

struct VimReplay {
    port::MemoryPort port;
    RecordingServices services;
    vim::Register reg;
    vim::VimState state;
    int tabs = 1;
    ManualClock clock;
    routing::HeldKeys held{clock};
    /// Application commands the keys asked for, in order.
    std::vector<commands::CommandId> commands;

    /// One canonical stroke, as the shell's key routing handles it; a key that is not consumed
    /// in insert mode is typed by the "control" (characters, Enter, Tab, Backspace).
    void Key(std::string_view stroke);
};

}  // namespace tamsor::replay
