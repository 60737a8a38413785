// The program's services as the keyboard engines see them (port::Services): beep, a message,
// the mode label's repaint and the clipboard with its sequence number.
#pragma once

#include "port/services.h"

namespace tamsor::shell {

class ShellServices final : public port::Services {
public:
    void Beep() override;
    /// A message box with the program's caption, owned by the main window.
    void ShowMessage(std::string_view text) override;
    void ModeChanged() override;
    std::optional<std::uint32_t> SetClipboard(std::u16string_view text) override;
    std::optional<port::ClipboardText> GetClipboard() override;
    std::uint32_t ClipboardSequence() override;
};

}  // namespace tamsor::shell
