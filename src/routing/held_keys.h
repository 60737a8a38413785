// The window side of key sequences without the window: which window held text belongs to, when
// it expires, and what every kind of interruption types back. The shell's timer, focus and mouse
// handling only call this and type what it answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keybind/map.h"
#include "keybind/resolver.h"

namespace tamsor::routing {

/// A window as the shell knows it (an HWND), opaque here; 0 for none.
using WindowId = std::uintptr_t;

/// A time source in milliseconds; the shell's counts real time, tests' is moved by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMs() const = 0;
};

/// Held text to be typed into the window where its sequence began (restoreBindingText).
struct HeldText {
    WindowId target = 0;
    std::string text;
    friend bool operator==(const HeldText&, const HeldText&) = default;
};

/// What one stroke fed to the sequence resolver comes to.
struct SequenceStep {
    std::string command;          ///< the bound command to run; empty for none
    bool handled = false;         ///< the key belongs to the binding system
    std::vector<HeldText> typed;  ///< held text to type now, in order, before anything else
    bool prefixChanged = false;   ///< the pending prefix the footer shows changed
    /// The swallowed sequence ("Ctrl+X Q") when the stroke broke a pending prefix, continued
    /// no binding and was dropped with it; empty otherwise.
    std::string undefined;
};

/// The program's one resolver with its held-text window and expiry time.
class HeldKeys {
public:
    explicit HeldKeys(const Clock& clock) : clock_(clock) {}

    /// resolveKeybinding without the window system: a pending sequence of another scope or
    /// another focus window is reset first (its text goes back where it began); then the stroke
    /// is fed; the expiry is set 900 ms ahead while text is held. An empty stroke (a press with
    /// no name) is not handled and changes nothing.
    SequenceStep Feed(const keybind::Map& map, std::string_view scope, std::string_view stroke,
                      std::string_view typed, WindowId focus);

    /// resetBindingPrefix: drops the pending sequence; its held text (possibly empty) goes to
    /// the window where the sequence began, which is then forgotten.
    HeldText Reset();

    /// A left or right mouse button went down somewhere: while text is held, reset (before the
    /// click moves the caret, so the text lands where it was typed).
    std::optional<HeldText> MouseButton();

    /// expireBinding: resets when the held text's time is up; nothing otherwise (a timer that
    /// fired early is simply started again for the time left).
    std::optional<HeldText> Expire();

    /// Milliseconds until the held text expires (0 when due); nothing while no text is held.
    std::optional<std::uint64_t> TimeLeft() const;

    const std::string& Prefix() const { return resolver_.Prefix(); }
    const keybind::Resolver& resolver() const { return resolver_; }
    /// The window the held text belongs to; 0 after a reset.
    WindowId Target() const { return target_; }

private:
    const Clock& clock_;
    keybind::Resolver resolver_;
    WindowId target_ = 0;
    std::optional<std::uint64_t> deadline_;
};

}  // namespace tamsor::routing
