// A Services fake that records what an engine asked of the program, with a clipboard that
// another program can write to (SetExternalClipboard) between keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/services.h"

namespace tamsor::replay {

class RecordingServices final : public port::Services {
public:
    void Beep() override { ++beeps; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ModeChanged() override { ++modeChanges; }
    std::optional<std::uint32_t> SetClipboard(std::u16string_view text) override;
    std::optional<port::ClipboardText> GetClipboard() override;
    std::uint32_t ClipboardSequence() override { return sequence_; }

    /// Another program puts text on the clipboard (line breaks as it wrote them).
    void SetExternalClipboard(std::u16string text);
    /// The clipboard cannot be opened (another program holds it) until this is set back.
    bool clipboardBusy = false;

    const std::optional<std::u16string>& clipboard() const { return clipboard_; }

    int beeps = 0;
    int modeChanges = 0;
    int clipboardWrites = 0;
    std::vector<std::string> messages;

private:
    std::optional<std::u16string> clipboard_;
    std::uint32_t sequence_ = 0;
};

}  // namespace tamsor::replay
