// Key routing: every key press of the program passes through `handleKey` before it becomes a
// character. What happens to a key is decided in the core (routing::Decide, then
// routing::OfferToEngine for the keyboard engines); this object gathers the inputs, carries the
// answer out, and owns the window side of key sequences: the binding map, the held text with
// its 900 ms timer, and the footer's pending prefix.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "emacs/kbd_macro.h"
#include "keybind/map.h"
#include "routing/decision.h"
#include "routing/held_keys.h"
#include "routing/key_engine.h"
#include "settings/settings.h"
#include "shell/workspace.h"

namespace tamsor::shell {

/// The engine of a tab for a keyboard mode, or none (the mode's engine is not there).
using EngineProvider = std::function<routing::KeyEngine*(Tab&, settings::KeyMode)>;

class KeyRouter : public WorkspaceListener {
public:
    // What it hears of the workspace.
    void tabCreated(Tab& t) override;

    /// Reads the key-binding file (start-up). A broken file leaves the defaults in force and the
    /// file as it is; its error is kept for the binding editor to show.
    void loadBindings();
    /// The key press `vk` aimed at `target`; true when it is consumed (the message loop then
    /// neither translates nor dispatches it).
    bool handleKey(HWND target, WPARAM vk);
    /// Plays the Emacs keyboard macro the engine asked for: every key goes through the same
    /// routing as a typed one, and what no one takes is typed into the focused control.
    void playMacro();
    /// Repaints what shows the keyboard mode and the pending prefix.
    void updateModeLabel();
    /// Drops a half-typed key sequence; its held text is typed into the
    /// window where it began.
    void resetBindingPrefix();
    /// Clears a tab's Vim and Emacs states (when it is left, its view changes or the mode does).
    void resetKeyboardStates(Tab& t);
    /// The find box's text changed: the Emacs incremental search follows it.
    void emacsSearchFindChanged();
    /// Ends a running Emacs incremental search (the find bar is shown or hidden).
    void endIncrementalSearch();
    /// Offered every message of the loop: a left or right button press types held text first,
    /// at the old caret; a left click into the document view drops a pending sequence.
    void mouseButton(const MSG& msg);

    /// The footer's mode label, with two blanks and the pending prefix when there is one.
    std::string modeLabel() const;
    /// What the footer shows beside the mode: the pending key prefix ("Ctrl+X"), else the Vim
    /// status (the command line, an Ex message, "recording @a"), else the prompt of the Emacs
    /// minibuffer, else the notice of a sequence that was just swallowed ("Ctrl+X Q は未定義
    /// です"). Kept until the next call, so that the footer's views of it stay valid while it
    /// paints.
    const std::string& footerKeys() const;
    /// A notice for the footer until the next key in the document view or click.
    void showNotice(std::string text);

    /// Where the keyboard engines plug in.
    void setEngineProvider(EngineProvider provider) { engines_ = std::move(provider); }
    /// The binding map; none only when even the defaults could not be built.
    const keybind::Map* bindingMap() const { return map_ ? &*map_ : nullptr; }
    /// The error of the last load of the binding file (ok when it loaded or was missing).
    const Status& bindingLoadStatus() const { return loadStatus_; }
    /// A saved map from the binding editor: a pending sequence is dropped, the map takes effect
    /// for the very next key, and the load error is forgotten (the file is now good).
    void setBindingMap(keybind::Map map);

private:
    class TickClock final : public routing::Clock {
    public:
        std::uint64_t NowMs() const override { return GetTickCount64(); }
    };

    routing::Role roleOf(HWND w) const;
    bool runEngineStep(const routing::Decision& d, Tab& t, WPARAM vk, bool ctrl, bool shift,
                       bool alt);
    /// The engine step for a stroke and the text it types; true when the key is consumed.
    bool offerEngine(const routing::Decision& d, Tab& t, const std::string& stroke,
                     const std::string& typed);
    /// One key of a keyboard macro, routed as if typed.
    void replayKey(const emacs::MacroKey& key);
    /// restoreBindingText: types held text into the window where its sequence began.
    static void restoreBindingText(const routing::HeldText& held);
    /// Starts the expiry timer for the time the held text has left, or stops it.
    void syncBindingTimer();
    void stopBindingTimer();
    static void CALLBACK expireBinding(HWND, UINT, UINT_PTR id, DWORD);

    TickClock clock_;
    routing::HeldKeys held_{clock_};
    std::optional<keybind::Map> map_;
    Status loadStatus_;
    UINT_PTR timer_ = 0;
    EngineProvider engines_;
    std::string notice_;  // the swallowed sequence's notice, until the next key or click
    mutable std::string footerKeys_;  // the last text footerKeys gave
};

}  // namespace tamsor::shell
