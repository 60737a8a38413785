// What the keyboard engines and the find logic need from the rest of the program. The shell
// implements it; tests use a recording fake. Application commands (save, open, close tab, the
// key binding editor...) are not here: an engine returns them as command ids for the shell to
// run, the same ids the menus use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamsor::port {

/// Text on the clipboard and the clipboard's sequence number when it was read.
struct ClipboardText {
    std::u16string text;  ///< line breaks as the clipboard holds them (CR LF)
    std::uint32_t sequence = 0;
};

class Services {
public:
    virtual ~Services() = default;

    virtual void Beep() = 0;
    /// A short message for the user (the footer or a message box, as the shell chooses).
    virtual void ShowMessage(std::string_view text) = 0;
    /// Repaint what shows the mode label and the pending prefix.
    virtual void ModeChanged() = 0;

    /// Puts text on the clipboard (line breaks already CR LF); gives the clipboard's sequence
    /// number after the write, or nothing when the clipboard could not be opened.
    virtual std::optional<std::uint32_t> SetClipboard(std::u16string_view text) = 0;
    /// The clipboard's text, or nothing when it holds none or cannot be opened.
    virtual std::optional<ClipboardText> GetClipboard() = 0;
    /// The clipboard's sequence number now (changes whenever any program writes it).
    virtual std::uint32_t ClipboardSequence() = 0;
};

}  // namespace tamsor::port
