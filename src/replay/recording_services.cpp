// The recording Services fake.
#include "replay/recording_services.h"

namespace tamsor::replay {

// Keeps the clipboard in memory and raises one sequence number for each text stored, whichever
// side wrote it.
std::optional<std::uint32_t> RecordingServices::SetClipboard(std::u16string_view text) {
    if (clipboardBusy) return std::nullopt;
    clipboard_ = std::u16string(text);
    ++clipboardWrites;
    return ++sequence_;
}

std::optional<port::ClipboardText> RecordingServices::GetClipboard() {
    if (clipboardBusy || !clipboard_) return std::nullopt;
    return port::ClipboardText{*clipboard_, sequence_};
}

// Works even while clipboardBusy is set, and leaves clipboardWrites unchanged.
void RecordingServices::SetExternalClipboard(std::u16string text) {
    clipboard_ = std::move(text);
    ++sequence_;
}

}  // namespace tamsor::replay
