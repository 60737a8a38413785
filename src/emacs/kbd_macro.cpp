// Keyboard macros.
#include "emacs/kbd_macro.h"

namespace tamsor::emacs {

void KbdMacro::Key(std::string_view stroke, std::string_view typed, bool commandStart) {
    // A lone "E" repeats only right after the call; any other key ends the chance.
    repeatNext_ = repeat_ && stroke == "E";
    repeat_ = false;
    if (!recording_) return;
    if (commandStart) commandStart_ = recorded_.size();
    recorded_.push_back({std::string(stroke), std::string(typed)});
}

bool KbdMacro::Start(bool append) {
    if (recording_ || playing_) return false;
    recording_ = true;
    if (append) {
        recorded_ = keys_;
    } else {
        recorded_.clear();
        counter = 0;
    }
    commandStart_ = recorded_.size();
    return true;
}

bool KbdMacro::End() {
    if (!recording_) return false;
    recording_ = false;
    // The ending command's own keys (Ctrl+X ), F4, their argument) are no part of the macro.
    recorded_.resize(std::min(commandStart_, recorded_.size()));
    keys_ = std::move(recorded_);
    recorded_.clear();
    return true;
}

void KbdMacro::Request(std::int64_t runs, bool repeat) {
    if (playing_) return;  // a macro does not call itself
    runs_ = runs < 0 ? 1 : std::min(runs, kMaxRuns);
    if (runs_ == 0) runs_ = kMaxRuns;
    pending_ = true;
    repeat_ = repeat;
}

bool KbdMacro::RepeatKey(std::string_view stroke) {
    if (!repeatNext_ || stroke != "E" || playing_ || !Defined()) return false;
    repeatNext_ = false;
    Request(1, true);
    return true;
}

void KbdMacro::Play(const std::function<void(const MacroKey&)>& feed) {
    if (!pending_ || playing_) return;
    pending_ = false;
    const bool repeat = repeat_;
    const std::vector<MacroKey> keys = keys_;  // the macro may not change under its own run
    playing_ = true;
    failed_ = false;
    for (std::int64_t run = 0; run < runs_ && !failed_; ++run) {
        for (const MacroKey& k : keys) {
            feed(k);
            if (failed_) break;
        }
    }
    playing_ = false;
    failed_ = false;
    repeat_ = repeat;
}

void KbdMacro::Fail() {
    if (playing_) failed_ = true;
}

}  // namespace tamsor::emacs
