// Keyboard macros: the keys typed between start-kbd-macro and end-kbd-macro, kept as routing saw
// them (the canonical stroke and the text it types) and played back through the same routing, so
// that a macro does what its keys did. Whoever routes keys (the shell, the replay runner) hands
// every key the user types to `Key` before routing it, and plays the macro when the engine asks
// for kCmdEmacsKbdMacro.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsor::emacs {

/// The footer while a macro is being recorded.
inline constexpr std::string_view kDefiningMacroLabel = "Defining kbd macro...";

/// One key of a macro.
struct MacroKey {
    std::string stroke;  ///< canonical stroke ("Ctrl+E", "X", "Enter")
    std::string typed;   ///< what the key typed (possibly empty)
    friend bool operator==(const MacroKey&, const MacroKey&) = default;
};

class KbdMacro {
public:
    /// The most runs of one call ("C-u 0" runs until a command fails, at most this often).
    static constexpr std::int64_t kMaxRuns = 10000;

    /// A key the user typed, before it is routed. `commandStart`: no prefix key and no prefix
    /// argument is pending, so the key begins a command (the keys of the command that ends the
    /// recording are left out of the macro from there). Keys played back are not handed here.
    void Key(std::string_view stroke, std::string_view typed, bool commandStart);

    /// start-kbd-macro: false when already recording or playing. `append`: the recording
    /// goes on from the last macro's keys (the counter kept), as after C-u C-x (.
    bool Start(bool append = false);
    /// end-kbd-macro: the keys since Start, less those of the ending command, become the macro;
    /// false when nothing was being recorded.
    bool End();
    bool Recording() const { return recording_; }
    bool Playing() const { return playing_; }
    bool Defined() const { return !keys_.empty(); }
    const std::vector<MacroKey>& Keys() const { return keys_; }

    /// Asks for `runs` runs of the macro (0: until a command fails); the router then calls Play.
    /// `repeat`: afterwards a lone "E" calls it once more (C-x e e e).
    void Request(std::int64_t runs, bool repeat);
    /// A lone "E" right after a call that allows it: true when it asks for one more run.
    bool RepeatKey(std::string_view stroke);

    /// Plays the requested runs, each key through `feed` (which routes it as if typed). A
    /// command that fails (Fail) ends the playback. Does nothing while playing already.
    void Play(const std::function<void(const MacroKey&)>& feed);
    /// A command failed (a motion that hit the end of the text, a search without a match):
    /// the playback ends after the current key.
    void Fail();

    /// The counter F3 inserts while recording or playing; set to 0 by Start.
    std::int64_t counter = 0;

private:
    std::vector<MacroKey> keys_;      // the last macro
    std::vector<MacroKey> recorded_;  // the keys of the recording in progress
    std::size_t commandStart_ = 0;    // where the command of the newest key began in recorded_
    bool recording_ = false;
    bool playing_ = false;
    bool failed_ = false;
    std::int64_t runs_ = 0;
    bool pending_ = false;  // Request was called and Play has not run yet
    bool repeat_ = false;   // the next key may be a lone "E" repeating the call
    bool repeatNext_ = false;
};

}  // namespace tamsor::emacs
