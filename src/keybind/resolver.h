// The multi-key sequence resolver: turns the stream of strokes into commands, holding back the
// text of typing keys while a sequence that began with them is pending.
#pragma once

#include <string>
#include <string_view>

#include "keybind/map.h"

namespace tamsor::keybind {

/// What one fed stroke comes to.
struct Resolution {
    std::string command;   ///< the identifier to run; empty for none
    std::string flush;     ///< held text to be typed now, before the stroke has any other effect
    bool handled = false;  ///< the stroke belongs to the binding system and goes no further
};

/// The one resolver of the program. Pure: the caller owns the timer and the window into which
/// held text is typed, and calls Reset when the held text times out, the focus moves, the mouse
/// is pressed, tabs change and so on.
class Resolver {
public:
    /// Feeds one canonical stroke in a scope; `typed` is what the stroke types (from Literal,
    /// with Caps Lock applied), possibly empty.
    Resolution Feed(const Map& map, std::string_view scope, std::string_view stroke,
                    std::string_view typed);

    /// Gives the held text and makes the resolver idle.
    std::string Reset();

    /// The scope in which the pending prefix was typed.
    const std::string& Scope() const { return scope_; }
    /// The strokes typed so far, joined by single blanks; empty when idle.
    const std::string& Prefix() const { return prefix_; }
    /// The text held back while the prefix is pending.
    const std::string& Buffered() const { return buffered_; }

    /// Whether text is held, which is exactly when the caller must run the expiry timer.
    bool Holding() const { return !buffered_.empty(); }

private:
    std::string scope_;
    std::string prefix_;
    std::string buffered_;
};

/// The scope in which a mode's keys are resolved: the three visual modes share "visual",
/// replace mode is "insert", and the empty Vim mode is "normal".
std::string BindingScope(std::string_view mode);

/// What a stroke types once Caps Lock is applied, the way the edit control itself would type
/// it: for letter keys with Caps Lock on, upper case without Shift and lower case with Shift.
std::string TypedText(std::string_view stroke, bool letterKey, bool capsLock, bool shift);

/// The time after the last stroke at which held text is typed after all.
inline constexpr unsigned kHeldTextTimeoutMs = 900;

}  // namespace tamsor::keybind
