// Carrying out an offer to a keyboard engine: the engine's pre-check, the sequence resolver with
// its held text, the bound command or the engine's unbound-key handling, and last the
// program-wide shortcut the decision named. The shell calls it with the real engine of the
// active tab; tests with a recording one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_ids.h"
#include "keybind/map.h"
#include "routing/decision.h"
#include "routing/held_keys.h"
#include "routing/key_engine.h"

namespace tamsor::routing {

/// The key as the engine step sees it.
struct EngineKey {
    std::string_view stroke;  ///< canonical stroke; empty when the press has no name
    std::string_view typed;   ///< what the key types, Caps Lock applied; possibly empty
    WindowId focus = 0;       ///< the window with the keyboard focus
};

/// Types held text into the window where its sequence began, at once: held text always lands
/// before the command of the key that broke its sequence runs.
using TypeHeld = std::function<void(const HeldText&)>;

/// What the shell does with the key after OfferToEngine has typed any held text: run `command`
/// when set, refresh the mode label when asked, and drop the key when `consume`.
struct KeyOutcome {
    bool consume = false;
    commands::CommandId command = commands::kCmdNone;
    /// Commands after `command`, in order, each only when the one before succeeded.
    std::vector<commands::CommandId> then;
    bool modeLabel = false;      ///< updateModeLabel
    bool prefixChanged = false;  ///< the footer's pending prefix changed
    /// A pending sequence broken by a key that continues no binding ("Ctrl+X Q"): the key was
    /// swallowed and the footer says so. Empty otherwise.
    std::string undefined;
};

/// Carries out Decision::OfferEngine. `engine` may be absent (the mode's engine is not there)
/// and `map` too (no binding map could be built): the steps that need them are skipped.
KeyOutcome OfferToEngine(const Decision& decision, const EngineKey& key, KeyEngine* engine,
                         HeldKeys& held, const keybind::Map* map, const TypeHeld& type);

}  // namespace tamsor::routing
